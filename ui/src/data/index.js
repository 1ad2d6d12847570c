export * from './catalogue.js';
export * from './format.js';
export * from './updates.js';
export * from './games.js';
export * from './tags.js';
export * from './discovery.js';
