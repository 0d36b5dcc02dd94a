/*
 * Builds the small stall world that the sales tests run in. The constructor creates the canvas,
 * the camera and the templates; the Make methods then add a stall, products, visitors or a player
 * marker on demand. MakeStall has to come before MakeVisitor and Shelve, because both work through
 * the stall pointer it stores. Shelve steps frames itself, while the Make methods leave that to
 * the test.
 */
#include "sales_fixture.h"

#include "game/core/particles_script.h"
#include "platform/animation/animator.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"

namespace orchard::test {

SalesFixture::SalesFixture() {
    mainUi = &scene->CreateObject("MainUI");
    mainUi->AddComponent<Canvas>();
    camera = &scene->CreateObject("Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    // Looks along +z at the stall from behind the queue.
    camera->GetTransform().SetPosition({0.0f, 1.5f, -30.0f});

    cashTemplate = &scene->CreateTemplate("Cash");
    cashTemplate->AddComponent<CoinScript>().moveSpeed = 6.0f;

    GameObject& bubble = scene->CreateTemplate("Bubble");
    bubble.AddComponent<RectTransform>();
    bubble.AddComponent<UiImage>().sprite = "bubble";
    // The bubble and the smiley both start at scale zero, so a fresh copy has no visible size
    // until something scales it up.
    bubble.GetTransform().SetLocalScale(Vec3::Zero());
    GameObject& picture = scene->CreateObject("Picture", &bubble);
    picture.AddComponent<RectTransform>();
    picture.AddComponent<UiImage>();

    GameObject& smiley = scene->CreateTemplate("Smiley");
    smiley.AddComponent<RectTransform>();
    smiley.AddComponent<UiImage>().sprite = "smile1";
    smiley.AddComponent<CanvasGroup>().alpha = 0.0f;
    smiley.GetTransform().SetLocalScale(Vec3::Zero());

    GameObject& confetti = scene->CreateTemplate("Confetti");
    confetti.AddComponent<ParticlesScript>().delay = 2.0f;

    visitorTemplate = &scene->CreateTemplate("Visitor");
    visitorTemplate->AddComponent<Animator>().controller = "Person";
    VisitorScript& v = visitorTemplate->AddComponent<VisitorScript>();
    v.moveSpeed = 3.0f;
    v.money = *cashTemplate;
    v.pictureTemplate = bubble;
    v.smileTemplate = smiley;
    v.confetti = confetti.GetComponent<ParticlesScript>();
    v.imageSprites = {"smoothie", "icecream"};
    v.smileFaces = {"smile1", "smile2", "smile3"};
}

StallScript& SalesFixture::MakeStall(std::vector<ItemType> _types, int32_t _maxAmount, float _spawnerMaxTimer,
                                     int32_t _spawnerMaxCount) {
    GameObject& root = scene->CreateObject("Stall");
    GameObject& shelf = scene->CreateObject("Shelf", &root);
    shelf.GetTransform().SetLocalPosition(SHELF);
    GameObject& pile = scene->CreateObject("CashPoint", &root);
    pile.GetTransform().SetLocalPosition(PILE);
    GameObject& finish = scene->CreateObject("Finish", &root);
    finish.GetTransform().SetLocalPosition(FINISH);
    StallScript& s = root.AddComponent<StallScript>();
    s.types = std::move(_types);
    s.maxAmount = _maxAmount;
    s.itemPosition = shelf;
    s.moneyPoint = pile;
    // With the default timer of 0 the stall gets no spawner, so only visitors the test creates
    // itself join the queue.
    if (_spawnerMaxTimer > 0.0f) {
        GameObject& sp = scene->CreateObject("Spawner", &root);
        sp.GetTransform().SetLocalPosition({0.0f, 0.0f, -16.0f});
        VisitorSpawner& spawner = sp.AddComponent<VisitorSpawner>();
        spawner.maxTimer = _spawnerMaxTimer;
        spawner.maxCount = _spawnerMaxCount;
        spawner.visitor = visitorTemplate->GetComponent<VisitorScript>();
    }
    stall = &s;
    return s;
}

SmoothieScript& SalesFixture::MakeProduct(ItemType _type, Vec3 _position, int32_t _price) {
    GameObject& o = scene->CreateObject(_type == ItemType::SMOOTHIE ? "Smoothie" : "Icecream");
    o.GetTransform().SetPosition(_position);
    SmoothieScript& p = o.AddComponent<SmoothieScript>();
    p.itemType = _type;
    p.price = _price;
    p.state = ItemState::PRODUCTION;
    return p;
}

VisitorScript& SalesFixture::MakeVisitor(ItemType _type, Vec3 _position) {
    GameObject& o = scene->Instantiate(*visitorTemplate, _position, Quat::Identity());
    VisitorScript& v = *o.GetComponent<VisitorScript>();
    // Initialize puts the visitor into the stall's queue at once, so the order of the MakeVisitor
    // calls is the order of the queue.
    v.Initialize(_type, *stall);
    return v;
}

void SalesFixture::Shelve(SmoothieScript& _product) {
    stall->AddItem(_product);
    // The flight to the shelf takes 0.5 s, 30 frames of 1/60 s, so the landing has happened on
    // return. If the head of the queue is already waiting for this kind, the product is sold by
    // then and no longer on the shelf.
    Step(0.5f);
}

GameObject& SalesFixture::MakePlayerMarker(Vec3 _position) {
    GameObject& p = scene->CreateObject("PlayerMarker");
    p.SetTag("Player");
    p.GetTransform().SetPosition(_position);
    return p;
}

// Includes cash in flight as well as cash lying on the pile. The template does not count: tests
// expect 0 before the first sale.
int SalesFixture::CountCash() const { return static_cast<int>(scene->FindObjectsOfType<CoinScript>().size()); }

}  // namespace orchard::test
