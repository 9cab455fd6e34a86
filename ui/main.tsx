import { render } from 'preact';
import './theme/theme.css';
import { Root } from './foundation/Root';

render(<Root />, document.getElementById('root')!);
