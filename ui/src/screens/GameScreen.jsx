import { useViewPart } from '../view/context.js';
import { GameDetail } from './GameDetail.jsx';

/** The open game page: the detail view of the selected game. */
export function GameScreen({ gameId, panel }) {
  const game = useViewPart((view) => view.games.find((row) => row.id === gameId));
  return game ? <GameDetail game={game} startTab={panel} /> : null;
}
