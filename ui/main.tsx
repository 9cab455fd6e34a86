import { render } from 'preact';
import './theme/fonts.css';
import './theme/theme.css';
import { onDemand } from './foundation/onDemand';
import { markStart } from './foundation/startMarks';
import { Root } from './foundation/Root';

// The setup screen needs none of the main screen's code, so that comes only once setup is done.
const MainScreen = onDemand(() =>
  import('./screen/MainScreen').then((module) => {
    markStart('main-screen-script');
    return module.MainScreen;
  }),
);

render(<Root MainScreen={MainScreen} />, document.getElementById('root')!);
