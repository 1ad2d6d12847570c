// The Friends screen's stand-in panels: signed out, without a profile, and an empty list.
import { Icon } from '../../components/Icon.jsx';

export function FriendsSignIn({ needsGrant, failed, onConnect, onRetry }) {
  let title = 'Your friends belong here.';
  let text = 'Sign in to find members, manage requests and keep a private friends list.';
  let action = <button type="button" className="people-button" onClick={onConnect}>Sign in / account</button>;
  if (needsGrant) {
    title = 'Connect Friends access.';
    text = 'Your current connection keeps its existing permissions. Create a new code with Friends access to view requests and contacts.';
    action = <button type="button" className="people-button" onClick={onConnect}>Connect Friends access</button>;
  } else if (failed) {
    title = 'Friends couldn’t load.';
    text = 'Refresh this list to try again. Your account controls are available above.';
    action = <button type="button" className="people-button" onClick={onRetry}>Try again</button>;
  }
  return (
    <div className="friend-empty friend-signin">
      <span className="friend-emblem" aria-hidden="true"><Icon name="plus" /></span>
      <h2>{title}</h2>
      <p>{text}</p>
      {action}
    </div>
  );
}

export function FriendsProfileSetup({ label, onSetup, onRefresh }) {
  return (
    <div className="friend-empty">
      <span className="friend-emblem" aria-hidden="true"><Icon name="plus" /></span>
      <h2>Give your friends a name to find.</h2>
      <p>
        Create a community profile before connecting with members. Your profile can stay private; requests deliberately share your
        contact name and handle.
      </p>
      <div className="friend-empty-actions">
        <button type="button" className="people-button" onClick={onSetup}>{label}</button>
        <button type="button" className="people-button secondary" onClick={onRefresh}>Refresh profile status</button>
      </div>
    </div>
  );
}

const EMPTY = {
  incoming: ['No new requests.', 'New friend requests will appear here for you to accept or decline.'],
  outgoing: ['No requests waiting.', 'Requests you send remain pending until the other member accepts.'],
  blocked: ['No blocked members.', 'Members you block appear here. Only you can see this list.'],
  friends: ['Make the next replay a shared one.', 'Add someone by their handle or find a creator through People.'],
};

export function FriendsEmpty({ view, query, onFind, disabled }) {
  const [title, text] = query ? ['No contacts match this search.', 'Try another name or clear the search.'] : EMPTY[view];
  return (
    <div className="friend-empty">
      <span className="friend-emblem" aria-hidden="true">{view === 'blocked' ? '◇' : <Icon name="plus" />}</span>
      <h2>{title}</h2>
      <p>{text}</p>
      {view === 'friends' && !query ? (
        <button type="button" className="people-button" disabled={disabled} onClick={onFind}>Find a member</button>
      ) : null}
    </div>
  );
}
