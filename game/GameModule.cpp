// Keeps the game library non-empty while it has no components.
namespace skylift {
int GameModuleAnchor() { return 0; }
}  // namespace skylift
