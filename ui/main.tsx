import { render } from 'preact';
import './theme/fonts.css';
import './theme/theme.css';
import { showNotice } from './foundation/notices';
import { onDemand } from './foundation/onDemand';
import { RESTARTED_NOTICE, takeRestartMark } from './foundation/restartMark';
import { markStart } from './foundation/startMarks';
import { Root } from './foundation/Root';

// The setup screen needs none of the main screen's code, so that comes only once setup is done.
const MainScreen = onDemand(() =>
  import('./screen/MainScreen').then((module) => {
    markStart('main-screen-script');
    return module.MainScreen;
  }),
);

if (takeRestartMark(location, history)) showNotice(RESTARTED_NOTICE);
render(<Root MainScreen={MainScreen} />, document.getElementById('root')!);
