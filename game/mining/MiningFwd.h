#pragma once
// The classes of game/mining, declared only. A header of game/economy that
// names one of them (a pointer, a reference, a parameter) includes this
// instead of declaring it itself, so the two halves of the gameplay layer
// never include each other's definitions in their headers (the structure test
// holds both folders to it). Add a class here when the other half first needs
// its name.

class Activator;
class EffectPool;
class Gem;
class Pickaxe;
class PlayerController;
