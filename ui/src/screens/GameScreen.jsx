import { useView } from '../view/context.js';
import { GameDetail } from './GameDetail.jsx';

/** The open game page: the detail view of the selected game. */
export function GameScreen({ gameId, panel }) {
  const app = useView();
  const game = app.games.find((row) => row.id === gameId);
  return game ? <GameDetail game={game} startTab={panel} /> : null;
}
