import { render } from 'preact';
import './theme/theme.css';
import { Root } from './foundation/Root';
import { MainScreen } from './screen/MainScreen';

render(<Root MainScreen={MainScreen} />, document.getElementById('root')!);
