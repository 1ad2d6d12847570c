import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { PAGE_VERSION, WEB_SERVICE_ORIGIN } from '../../data/config.js';

/** The page's version, what the preview is, and the desktop privacy policy. */
export function AboutCard() {
  const native = useViewPart((view) => view.native);
  const { mutate } = useActions();
  // Inside the desktop host the policy opens in the system browser.
  const openPrivacy = (event) => {
    if (!native) return;
    event.preventDefault();
    mutate('open_privacy');
  };
  return (
    <section className="settings-card about">
      <img src="icon.svg" width="48" height="48" alt="" />
      <div>
        <h2>
          Dorvo <span>{PAGE_VERSION} preview</span>
        </h2>
        <p>Games, creators &amp; good company. An independent home for community PC ports.</p>
        <p>
          Microsoft Store certification is deferred. This preview is unsigned. Optional collection accounts sync
          achievements, cards and trades. Game files stay local; no application analytics.
        </p>
        <a href={`${WEB_SERVICE_ORIGIN}/desktop-privacy`} target="_blank" rel="noreferrer" onClick={openPrivacy}>
          Desktop privacy policy <Icon name="external" />
        </a>
      </div>
    </section>
  );
}
