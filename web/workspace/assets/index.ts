// Pasted images and the documents' asset folder: the page-wide table of
// images not yet written, the scanner of image links, where an image source
// loads from, and the file work that keeps asset folders in step with saves,
// Save As, copies, moves and deletions of documents.
export {
  assetsDirName,
  type AssetReference,
  type WrittenImage,
  type AssetCopyResult,
  type PendingImageRecord,
  type PendingImageInput,
  type TransferMode,
  type TransferConflict,
} from './types';
export {
  addPendingImage,
  pendingImageUrl,
  discardPendingImages,
  pendingImagesOf,
  registerPendingImages,
  pendingImagesAsDataUrls,
} from './pendingImages';
export { findAssetReferences, replaceLinks } from './assetReferences';
export { isAssetsDirName } from './assetLink';
export { resolveImageSrc } from './resolveImageSrc';
export { writePendingImages, removeWrittenImages, releaseWrittenImages } from './writeImages';
export { copyAssetsForNewPath } from './copyAssets';
export { removeOrphanedAssets } from './orphanedAssets';
export {
  transferDocument,
  transferDocumentWithLinks,
  deleteDocument,
  type TransferResult,
} from './transferDocument';
export { isPendingImageKey, lastComponent } from './assetLink';
export { removeNewestFirst } from './fileCommands';
