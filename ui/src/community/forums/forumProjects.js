// The catalogue projects a discussion can belong to, by title in the reader's order.
import { CATALOGUE } from '../../data/catalogue.js';

export const FORUM_PROJECTS = CATALOGUE
  .map(({ id, title, image, hero }) => ({ id, title, image, hero }))
  .sort((a, b) => String(a.title).localeCompare(String(b.title)));

export const forumProject = (id) => FORUM_PROJECTS.find((project) => project.id === id) || null;
