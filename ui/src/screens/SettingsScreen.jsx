import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';
import { MascotControls } from '../components/MascotControls.jsx';

export function SettingsScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="BUILT AROUND YOUR COMPUTER"
      title={<>Your <em>control room.</em></>}
      text="Storage, online features, downloads and the little things that make Dorvo yours."
      emptyTitle="More controls are on their way."
      emptyText="Storage, online features and download preferences arrive with the next builds."
    >
      <section className="settings-card dorvo-native-mascot">
        <h2>Meet Tev</h2>
        <p>Tev waves when you arrive and naps when you ask. Pause the animations whenever you like.</p>
        <MascotControls />
      </section>
    </ScreenPlaceholder>
  );
}
