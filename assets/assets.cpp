// Anchor for the resource library; the pictures come from the .qrc files.
namespace tollvane::assets {
int anchor() { return 0; }
}  // namespace tollvane::assets
