#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class Animator;
class BlendShapes;
class MeshRenderer;
class ProductionScript;
class SliceScript;
class Text;

// The processing machine as every other class addresses it. The blender takes
// slices until it is full, the container runs empty or the player leaves the
// intake; then it fills its jar, consumes the slices and has its production
// line make smoothies, one per 5 points of the jar, until the jar is empty.
// Jar weights: shape 0 is the empty space E (100 empty, 0 full); shape 1
// follows it while filling and stays at most 80 while smoothies are drawn.
class BlenderScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;

    // Virtual operations, in this slot order (IcecreamMachineScript replaces
    // all but LeftSpace, LeftSmoothies and Upgrade).
    // Idle and able to take one more slice.
    virtual bool HasSpace();
    // floor(E) div _divider.
    virtual int32_t LeftSpace(int32_t _divider);
    // LeftSpace(5): the smoothies that the empty room stands for.
    virtual int32_t LeftSmoothies();
    // While on: spins the jar contents, raises the mixing effect with the fill.
    void Update(float _dt) override;
    // Takes a slice that has already left the container; may start a batch.
    virtual void AddSlice(SliceScript& _slice);
    // One product's worth (_amount 5) leaves the jar; an empty jar stops the line.
    virtual void RemoveSmoothie(int32_t _amount);
    // Starts a batch if idle and holding slices; otherwise nothing.
    virtual void TurnOn();
    // Consumes the first held slice, then runs again; the last one asks the
    // production line for the batch.
    virtual Routine RemoveFruits();
    // One level up: that level's model and a capacity of 50 + 50 * level.
    virtual void Upgrade();

    // Rewrites the slice label: held / capacity.
    void UpdateSliceText();

    // What a saved farm keeps. A batch past its start still makes this many
    // products (0 when none is); the slices it took are in them.
    virtual int32_t OwedProducts() const;
    // A batch turned on and still in its start delay: its slices are all held.
    bool Starting() const { return on && !started; }
    // The colour of the products to come (the shared product material's).
    Color ProductColor() const;
    // Where a handed-over slice flies to: a random point within 1.5 either
    // way of the target above the jar (draws two random numbers).
    Vec3 LandingPoint();
    // A slice of a resumed farm: held at once, lying in the machine as after
    // its flight; starts no batch.
    void HoldAtOnce(SliceScript& _slice);
    // A resumed farm's batch under way: the line makes _owed more products,
    // of _color. False, and nothing done, when a full jar makes fewer than _owed.
    virtual bool ResumeBatch(int32_t _owed, const Color& _color);
    // The production line on the same object, or nullptr.
    ProductionScript* Production() const;
    // The jar's weights and renderer (on blended or below it), or nullptr.
    BlendShapes* JarShapes() const;
    MeshRenderer* JarRenderer() const;
    // Number of slices that count as held (absent ones included until skipped).
    int32_t SliceCount() const { return int32_t(slices.size()); }

    // Scene data.
    int32_t level = 0;
    std::vector<Ref<GameObject>> blenders;  // one model per level
    std::vector<int32_t> minValues;         // per level, the lowest E a batch fills to
    int32_t maxAmount = 50;                 // capacity in slices
    bool on = false;                        // a batch is running
    Ref<GameObject> target;                 // where handed-over slices fly
    Ref<Text> sliceText;                    // "held/capacity"
    Ref<Animator> blenderAnim;              // switched on at the first batch
    Ref<GameObject> blendEffect;            // mixing effect, shown while the jar fills
    // Jar contents, spun about its own z axis; it or a child carries the
    // BlendShapes and the MeshRenderer whose shared material is the juice colour.
    Ref<GameObject> blended;
    std::string smoothieMat;                // material name of the products' colour
    // Run-time state.
    std::vector<Ref<SliceScript>> slices;   // in order of hand-over
    bool filling = false;                   // the jar's fill animation is running
    bool started = false;                   // the batch under way is past its start delay
    float jarTarget = 100.0f;               // the E that the jar's running animation ends at
    int32_t drawn = 0;                      // products drawn from the jar in this batch

protected:
    // The jar's and the products' colours for a slice handed over (_tween:
    // the jar's over 0.05 s, else at once).
    virtual void Tint(const SliceScript& _slice, bool _tween);
    // Starts consuming slices.front() into _slice: a present slice loses its
    // body and shrinks to nothing over 0.1 s (returns true); an absent one
    // leaves the list at once with the label rewritten (returns false).
    bool BeginConsume(Ref<SliceScript>& _slice);
    // 0.1 s later: drops the consumed slice from the list and the scene and
    // rewrites the label.
    void EndConsume(const Ref<SliceScript>& _slice);

private:
    // The start of a batch after _delay seconds: shows the jar and fills it to _weight.
    Routine SmoothieEffect(float _delay, float _weight);
};

}  // namespace orchard
