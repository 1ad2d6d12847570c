// The two page contexts. `AppContext` carries the view: the state record, the shell flags, the
// navigation state and what is derived from them; it is renewed with every state read. The
// actions (commands, navigation, setters) never change after the first render, so a component
// that reads only `useActions()` does not render again when a poll brings a new state.
import { createContext, useContext } from 'react';

export const AppContext = createContext(null);
export const ActionsContext = createContext(null);

export const useView = () => useContext(AppContext);
export const useActions = () => useContext(ActionsContext);
