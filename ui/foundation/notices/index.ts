export { createNoticeService, notices, showNotice, type Notice, type NoticeService } from './noticeService';
export { NoticeLine, NOTICE_SHOWN_MS } from './NoticeLine';
