#pragma once

// The track editor to assistive technology: a list called "Timeline" with one item per segment
// block, named by its length and marked when selected.
namespace TrackEditorAccessibility {

// Registers the editor's accessible interface; once per process is enough, more is harmless.
void install();

} // namespace TrackEditorAccessibility
