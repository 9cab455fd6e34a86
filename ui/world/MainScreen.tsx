export function MainScreen() {
  return <div class="main-screen" />;
}
