// @vitest-environment happy-dom
// A held control keeps its place but nothing it is given runs: not its click, not the change a
// click brings to a checkbox, not the submission of its form. Once free, each runs as given.
import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { mountElement } from '../shell/mountElement.js';
import { heldWhileBusy } from './heldWhileBusy.js';

let mounted;
afterEach(async () => {
  await mounted?.unmount();
  mounted = null;
});

const h = createElement;
const submitting = (act) => (event) => {
  event.preventDefault();
  act();
};
const changeTo = (value) => (node) => {
  node.value = value;
  node.dispatchEvent(new Event('change', { bubbles: true }));
};
// Each control, made with its action, and how the user sets it off.
const CONTROLS = [
  {
    name: 'a switch bound to its change',
    make: (held, act) => h('input', { type: 'checkbox', role: 'switch', checked: false, ...heldWhileBusy(held, { onChange: act }) }),
    press: (node) => node.click(),
  },
  {
    name: 'a button',
    make: (held, act) => h('button', { type: 'button', ...heldWhileBusy(held, { onClick: act }) }, 'Go'),
    press: (node) => node.click(),
  },
  {
    name: "a form's submit button",
    make: (held, act) => h('form', { onSubmit: submitting(act) },
      h('button', { type: 'submit', ...heldWhileBusy(held, { onClick: () => {} }) }, 'Save')),
    press: (node) => node.querySelector('button').click(),
  },
  {
    name: 'a select bound to its change',
    make: (held, act) => h('select', { value: 'a', ...heldWhileBusy(held, { onChange: act }) },
      h('option', { value: 'a' }, 'A'), h('option', { value: 'b' }, 'B')),
    press: changeTo('b'),
  },
];

describe('a control held while a command runs', () => {
  for (const control of CONTROLS) {
    for (const held of [true, false]) {
      it(`${control.name}, ${held ? 'held, refuses' : 'free, runs'} its action`, async () => {
        let acted = 0;
        mounted = await mountElement(control.make(held, () => { acted += 1; }));
        const node = mounted.container.firstElementChild;
        await act(async () => control.press(node));
        await act(async () => control.press(node));
        expect(acted).toBe(held ? 0 : 2);
        const marked = mounted.container.querySelector('[aria-disabled]');
        expect(marked?.getAttribute('aria-disabled') ?? null).toBe(held ? 'true' : null);
      });
    }
  }
});
