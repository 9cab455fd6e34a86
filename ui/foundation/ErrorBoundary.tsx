import { Component, type ComponentChildren } from 'preact';
import { ViewLoadError } from './onDemand';
import './errorBoundary.css';

interface ErrorBoundaryProps {
  /** Names the part in its fallback: "{label} could not be shown". */
  label: string;
  /** The stacking of the part it stands in for, so the fallback shows in its place. */
  layer: number;
  /** A change of this value gives a part that failed another try, e.g. new data from a poll. */
  retryOn?: unknown;
  children: ComponentChildren;
}

interface ErrorBoundaryState {
  failed: boolean;
  /** The part's code could not be fetched (after an update, say): another try may well work. */
  loadFailed: boolean;
  /** `retryOn` when the part last failed. */
  failedWith: unknown;
}

/**
 * Keeps one view that throws while rendering from blanking the whole screen: the view gives way to
 * a quiet line in its own place, and everything around it goes on working. Nothing is logged;
 * the interface logs nothing of its own.
 */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { failed: false, loadFailed: false, failedWith: undefined };

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    return state.failed && !Object.is(state.failedWith, props.retryOn) ? { failed: false } : null;
  }

  componentDidCatch(error: unknown): void {
    this.setState({ failed: true, loadFailed: error instanceof ViewLoadError, failedWith: this.props.retryOn });
  }

  render() {
    const { label, layer, children } = this.props;
    if (this.state.failed) {
      return (
        <div class="view-fault" role="status" style={{ zIndex: layer }}>
          {label} could not be shown
          {this.state.loadFailed && (
            <button class="view-fault-retry" onClick={() => this.setState({ failed: false })}>
              Try again
            </button>
          )}
        </div>
      );
    }
    return <>{children}</>;
  }
}
