declare const __SUPPORT_EMAIL__: string;
