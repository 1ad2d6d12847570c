/** The prompt in place of a cloud feature while no account is connected; its button always opens the form. */
export function AccountGate({ heading, children, onConnect }) {
  return (
    <div className="collect-account-gate">
      <div>
        {heading ? <h3>{heading}</h3> : null}
        <p>{children}</p>
      </div>
      <button type="button" className="collect-button" onClick={onConnect}>
        Connect account
      </button>
    </div>
  );
}
