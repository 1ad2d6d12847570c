// A screen's choice that starts from the state record: until the first state read is in, the
// start follows the record; from then on it is fixed and only the user changes it.
import { useEffect, useState } from 'react';

export function useLoadedStart(loaded, start) {
  const [chosen, setChosen] = useState(null);
  useEffect(() => {
    if (loaded && chosen === null) setChosen(start());
  });
  return [chosen ?? start(), setChosen];
}
