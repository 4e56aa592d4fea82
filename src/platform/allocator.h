#pragma once

// Makes every freed image-sized block go back to the system at once. The allocator otherwise
// keeps freed thumbnails and decode buffers for reuse, so the process stays far above what its
// caches hold once they have turned over. Call once, first thing in main().
void returnLargeBlocksToTheSystem();
