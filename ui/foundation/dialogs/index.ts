export {
  confirmDialog,
  promptDialog,
  dialogService,
  createDialogService,
  type ConfirmOptions,
  type PromptOptions,
  type DialogRequest,
  type DialogService,
} from './dialogService';
export { DialogHost, dialogBox } from './DialogHost';
