#pragma once

// The viewer to assistive technology. The photo canvas is one element named after the photo,
// valued "Liked" while the photo is liked, with the actions "Zoom In" and "Zoom to Fit". The
// status message is one element named by its text whose only child is its action's button.
namespace ViewerAccessibility {

// Registers the interfaces; once per process is enough, more is harmless.
void install();

} // namespace ViewerAccessibility
