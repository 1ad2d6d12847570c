// Stands in for a workspace or tools kept for another account, with the way to reconnect it.
export function CreatorKeptBox({ title, text, onConnect }) {
  return (
    <div className="creator-empty creator-preserve" role="status">
      <h2>{title}</h2>
      <p>{text}</p>
      <button type="button" className="people-button secondary" onClick={onConnect}>Connection</button>
    </div>
  );
}
