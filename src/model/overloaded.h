#pragma once

// Visits a variant with one lambda per alternative: std::visit(Overloaded{[](A) {}, ...}, v).
template <class... F> struct Overloaded : F... { using F::operator()...; };
