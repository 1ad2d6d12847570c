// The launcher's served page (`--serve`) in Debian's Chromium, as the motion benchmark measures
// it: a browser of its own, one tab at the benchmark's size with the page's motion on as a user
// has it (as the window has it), and what the tab receives counted from the DevTools protocol
// (the body bytes of every /ipc/ response, and the /ipc/ requests still on their way:
// waitingReplies), so that whatever form the replies take is counted alike.
import { guardWaits, launchBrowser, startLauncher } from '../tests/e2e/harness.mjs';
import { pageAction, waitingReplies } from './page_actions.mjs';
import { commandLine, processTree } from './process_cpu.mjs';

// A renderer of the tab's browser that may draw the tab: not the one of the browser's own pages.
function isTabRenderer(pid) {
  const line = commandLine(pid);
  return line.includes('--type=renderer') && !line.includes('--top-chrome-webui');
}

/**
 * Starts a launcher on `appData` (with `env`) and opens its page; resolves once `ready` (a page
 * action) has run in it.
 */
export async function openServedSide({ appData, env, viewport, ready }) {
  const launcher = await startLauncher({ appData, env });
  let browser;
  try {
    browser = await launchBrowser();
    const context = guardWaits(await browser.newContext({ viewport }));
    const page = await context.newPage();
    let bytes = 0;
    // The bytes of the launcher update's status, which the tab reads on a timer of its own that no
    // click moves (in the window a click's new version does tell the page to read it again).
    let timerBytes = 0;
    const commands = new Map(); // on their way: by request id, when they began
    const timed = new Set(); // the request ids of the status reads
    const tally = () => ({ bytes, timerBytes, pending: waitingReplies(commands.values()) });
    const cdp = await context.newCDPSession(page);
    cdp.on('Network.requestWillBeSent', ({ requestId, request }) => {
      const { pathname } = new URL(request.url);
      if (!pathname.startsWith('/ipc/')) return;
      commands.set(requestId, performance.now());
      if (pathname === '/ipc/launcher_update_status') timed.add(requestId);
    });
    cdp.on('Network.dataReceived', ({ requestId, dataLength }) => {
      if (!commands.has(requestId)) return;
      bytes += dataLength;
      if (timed.has(requestId)) timerBytes += dataLength;
    });
    const ended = ({ requestId }) => {
      commands.delete(requestId);
      timed.delete(requestId);
    };
    cdp.on('Network.loadingFinished', ended);
    cdp.on('Network.loadingFailed', ended);
    await cdp.send('Network.enable');
    await page.goto(launcher.url);
    const act = (action, arg) => page.evaluate(pageAction, { action, arg });
    await act(...ready);
    // The browser's own pid, whose tree holds the tab's renderer.
    const { processInfo } = await (await browser.newBrowserCDPSession()).send('SystemInfo.getProcessInfo');
    const browserPid = processInfo.find((info) => info.type === 'browser').id;
    return {
      act,
      tally: async () => tally(),
      rendererPids: () => processTree(browserPid).filter(isTabRenderer),
      launcherPid: launcher.process.pid,
      command: (name, args) => launcher.call(name, args),
      close: async () => {
        await browser.close();
        await launcher.stop();
      },
    };
  } catch (failure) {
    await browser?.close();
    await launcher.stop();
    throw failure;
  }
}
