export function Footer() {
  return (
    <footer>
      <span className="footer-brand">Dorvo</span>
      <p>
        Community projects. Original data stays with you.
        <br />
        Catalogue snapshot · 3 Nov 2026
      </p>
      <span className="footer-tag">MADE FOR THE REPLAY.</span>
    </footer>
  );
}
