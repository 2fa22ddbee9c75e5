// The pictures live in the resource objects that come with this library; a static library
// still needs one source of its own.
namespace tollvane::assets {
int anchor() {
    return 0;
}
}  // namespace tollvane::assets
