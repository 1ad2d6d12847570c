/** `headingRef`: the screen moves the focus to its heading at times, which can then take it. */
export function PageTitle({ eyebrow, title, children, action, headingRef }) {
  return (
    <div className="page-title">
      <div>
        <span className="eyebrow">{eyebrow}</span>
        <h1 ref={headingRef} tabIndex={headingRef ? -1 : undefined}>{title}</h1>
        {children ? <p>{children}</p> : null}
      </div>
      {action || null}
    </div>
  );
}
