#pragma once

class GalleryModel;

// A part of the model: a class with its own state that the one model owns. Its published
// properties go through publish(this, …), which sends the model's willChange(), so views observe
// the model alone.
class ModelPart {
public:
    explicit ModelPart(GalleryModel& model) : m_model(model) {}
    ModelPart(const ModelPart&) = delete;
    ModelPart& operator=(const ModelPart&) = delete;

    // Sends the owning model's willChange().
    void willChange() const;

protected:
    ~ModelPart() = default;
    // The model, for what crosses into its other parts.
    GalleryModel& model() const { return m_model; }

private:
    GalleryModel& m_model;
};
