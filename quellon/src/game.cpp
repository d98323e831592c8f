/*
 * Runs one game of a mode as a state of the main loop. Construction prepares the shared resources,
 * clears the sprite engines, looks up each player's steering and shield triggers, and starts stage
 * 1 with its music. Each frame on layer 1, doPerform runs five steps in order: spawn clocks,
 * controls, the stage phases (play, stage complete, bonus payout, wait, fade out, then the next
 * stage), time warp, and moving and colliding the engines. Scoring callbacks count down the
 * asteroid quota and the container and foe countdowns. Trigger events pause, abort, restart or
 * leave the game, and uninit followed by init restarts it in place.
 */
#include "quellon/src/game.h"

#include "quellon/src/menu.h"
#include "quellon/src/resources.h"
#include "quellon/src/tuning.h"

#include "ravek/src/audio/music.h"
#include "ravek/src/controls.h"
#include "ravek/src/debug.h"
#include "ravek/src/gfx/starfield.h"
#include "ravek/src/gui/containers.h"
#include "ravek/src/gui/standard.h"

#include <array>
#include <cmath>

namespace quellon {

using ravek::basic_Vector2D;
using ravek::sprites::SpriteEngine;

namespace {

// Lists the six sprite engines in one place, so that clearing and deleting cover each of them
// alike.
std::array<SpriteEngine*, 6> enginesOf(Game* g) {
    return {&g->ships, &g->playerLasers, &g->asteroids, &g->extras, &g->foes, &g->foeLasers};
}

// A trigger of a player's controls; a missing one is reported and that control does nothing.
ravek::Trigger* findTrigger(ravek::InputEvaluator* evaluator, char const* name) {
    if (!evaluator)
        return nullptr;
    // The evaluator maps trigger names to triggers; the lookup is by the exact name.
    auto found = evaluator->resources.find(name);
    if (found == evaluator->resources.end()) {
        ravek::debug::error(dbgGame, "A player's controls have no trigger \"%s\".", name);
        return nullptr;
    }
    return found->second;
}

void stopMusic() {
    if (resources->musicManager)
        resources->musicManager->stop();
}

// Switches visibility, the GUI's own activity and its Evaluator base's input flag together, so
// that the GUI never draws without taking input or takes input unseen.
void setGuiActive(bool on) {
    ravek::gui::GUI* gui = resources->gui;
    gui->setVisible(on);
    gui->setActive(on);
    static_cast<ravek::Evaluator*>(gui)->active = on;
}

} // namespace

void startQueuedMusic(bool skip) {
    ravek::audio::MusicManager* music = resources->musicManager;
    if (!music)
        return;
    // The music manager reports failure by throwing a std::string; catching it here keeps the game
    // going without music.
    try {
        if (skip)
            music->skipToNext();
        else
            music->play();
    } catch (std::string const& error) {
        ravek::debug::error(dbgGame, "Could not play music: %s", error.c_str());
    }
}

Game::Game(GameType type)
    : evaluators{}, steeringX{}, steeringY{}, shieldTrigger{}, gameType(type), gameIsOver(false),
      finishRequested(false), stageQuotaReached(false), scrollSpeed(0.0f), asteroidQuota(0),
      stage(0), players(0), livingPlayers(0), asteroidInterval(0), asteroidClock(0),
      speedupClock(0), crystalClock(0), extraClock(0), player{}, foeSlot{}, phase(0),
      phaseTimer(0.0f), bonus(0), entryPlayer(0), firingAllowed(false), warpLeft(0),
      timeFactor(1.0f), timeFactorTarget(1.0f), containersDue(0), pingClock(0), gameOverClock(0),
      bonusShown(false), containerCountdown(0), foeCountdown(0), spawned(0),
      killsNeeded(0), ranks{-1, -1}, aborted(false) {
    // The resources are prepared and the global is set before init, so that code run from init
    // already sees this game through game.
    resources->initGame();
    game = this;
    init();
}

Game::~Game() {
    // A game left from its menu or its name entry takes its windows along.
    closeWindows(false);
    resources->pInGame->setVisible(false);
    resources->pEnterName->setVisible(false);
    setGuiActive(false);
    uninit();
    resources->uninitGame();
    deactivate();
    game = nullptr;
}

void Game::init() {
    // Every counter is reset here rather than only in the constructor, because restart runs init
    // again on the same object.
    ranks[0] = ranks[1] = -1;
    aborted = false;
    for (SpriteEngine* engine : enginesOf(this))
        engine->clear();
    timeFactor = timeFactorTarget = 1.0f;
    gameIsOver = finishRequested = stageQuotaReached = false;
    firingAllowed = bonusShown = paused = false;
    asteroidClock = speedupClock = extraClock = 0;
    // The first crystal comes after half an interval: with an interval of 10000 ms, after 5000 ms
    // of warped time.
    crystalClock = static_cast<unsigned>(specs.modeBCrystalInterval / 2);
    warpLeft = 0;
    containersDue = pingClock = gameOverClock = bonus = 0;
    containerCountdown = foeCountdown = spawned = 0;
    phaseTimer = 0.0f;
    entryPlayer = 0;
    livingPlayers = 0;
    // Alpha 0 keeps the stage texts invisible until the stage-complete phase fades them in.
    textColor = ravek::Color(0.5f, 0.5f, 1.0f, 0.0f);
    player[0] = player[1] = nullptr;
    foeSlot[0] = foeSlot[1] = nullptr;

    bool multi = gameType == multiPlayer;
    players = multi ? 2 : 1;
    evaluators[0] =
        multi ? resources->evaluatorGamePlayerMulti[0] : resources->evaluatorGamePlayerSingle;
    // In single player the second slot has no evaluator, so findTrigger returns null for its
    // triggers and player 2 reads no controls.
    evaluators[1] = multi ? resources->evaluatorGamePlayerMulti[1] : nullptr;
    for (int i = 0; i < 2; ++i) {
        steeringX[i] = findTrigger(evaluators[i], "x");
        steeringY[i] = findTrigger(evaluators[i], "y");
        shieldTrigger[i] = findTrigger(evaluators[i], "shield");
    }
    player[0] = new Player(multi ? playerRight : playerSingle);
    ships.addFront(player[0]);
    if (multi) {
        player[1] = new Player(playerLeft);
        ships.addFront(player[1]);
    }
    extras.blendMode = 2;
    char const* const modes[] = {"single player mode A", "single player mode B", "multiplayer"};
    // gameType indexes this list directly.
    ravek::debug::info(dbgGame, "New game: %s.", modes[gameType]);
    initLevel(1);
    startMusic();
    // Flushing drops inputs queued before the game, so they do not act in its first frame.
    resources->controlQueue->flush();
}

void Game::initLevel(int n) {
    stage = n;
    stageQuotaReached = false;
    killsNeeded = specs.getKillsForLevel(static_cast<unsigned>(n));
    // In multiplayer both players share one quota, twice the kills needed.
    asteroidQuota = gameType == multiPlayer ? 2 * killsNeeded : killsNeeded;
    // A container comes after 40% of the kills: with 25 kills needed, floor(10.0) gives one every
    // 10 destroyed asteroids.
    containerCountdown = static_cast<int>(std::floor(killsNeeded * 0.4));
    // Foes appear only from firstFoeStage on, after half the kills (25 / 2 = 12).
    foeCountdown = n < specs.firstFoeStage ? 0 : killsNeeded / 2;
    // A container left due from the previous stage spawns at the start of this one; the due count
    // drops even when nobody is alive to receive it.
    if (containersDue > 0) {
        if (livingPlayers > 0)
            spawnContainer();
        --containersDue;
    }
    if (gameType == singlePlayerB) {
        scrollSpeed = specs.modeBScrollSpeed;
        asteroidInterval = static_cast<unsigned>(specs.modeBAsteroidInterval);
    } else {
        scrollSpeed = specs.getSpeedForLevel(static_cast<unsigned>(n));
        asteroidInterval = specs.getAsteroidInterval(static_cast<unsigned>(n));
    }
    // Mode B starts each stage with firing off.
    firingAllowed = gameType != singlePlayerB;
    phase = phasePlay;
    spawned = 0;
}

void Game::startMusic() {
    ravek::audio::MusicManager* music = resources->musicManager;
    if (!music || resources->currentVolumeMusic <= 0)
        return;
    bool modeB = gameType == singlePlayerB;
    music->clearQueue();
    music->addAsLast(modeB ? resources->music_game_b_intro : resources->music_game_a_intro);
    music->addAsLast(modeB ? resources->music_game_b_loop : resources->music_game_a_loop);
    // When a track is already playing, the call skips to the new intro so it takes over at once;
    // otherwise it starts playing.
    startQueuedMusic(music->isPlaying());
}

void Game::restart() {
    uninit();
    init();
}

void Game::uninit() {
    stopMusic();
    deleteSprites();
}

void Game::deleteSprites() {
    // Queued sprites first: each is deleted exactly once, and none is left dangling in the queue.
    deleteQueuedSprites();
    for (Player*& p : player) {
        delete p;
        p = nullptr;
    }
    // The loop only ends if deleting a sprite takes it out of its engine.
    for (SpriteEngine* engine : enginesOf(this))
        while (!engine->sprites.empty())
            delete engine->sprites.front();
}

void Game::activate() {
    GameState::activate();
    resources->evaluatorGameCore->active = true;
    setPlayerEvaluatorsActive(true);
    resources->evaluatorMenu->active = false;
    static_cast<ravek::Evaluator*>(resources->gui)->active = false;
}

void Game::deactivate() {
    setPlayerEvaluatorsActive(false);
    resources->evaluatorGameCore->active = false;
    GameState::deactivate();
    // Closing the window or a termination signal ends the program from a game too, as it does
    // from the menu.
    ravek::Application* app = ravek::application;
    // The menu is activated unless the program is quitting or the menu is already the current
    // state.
    if (menu && app && !app->quitRequested && app->currentState != menu)
        menu->activate();
}

void Game::setPlayerEvaluatorsActive(bool on) {
    for (ravek::InputEvaluator* evaluator : evaluators)
        if (evaluator)
            evaluator->active = on;
}

void Game::showPanel(ravek::gui::Component* panel, ravek::gui::Component* focus) {
    panel->setVisible(true);
    setGuiActive(true);
    focus->setFocused(true);
    setPlayerEvaluatorsActive(false);
}

void Game::hidePanel(ravek::gui::Component* panel) {
    panel->setVisible(false);
    setGuiActive(false);
    setPlayerEvaluatorsActive(true);
}

void Game::pause(bool on) {
    if (on) {
        showPanel(resources->pInGame, resources->btnContinue);
        paused = true;
    } else {
        hidePanel(resources->pInGame);
        paused = false;
        resources->controlQueue->flush();
    }
}

void Game::handleEvent(ravek::Trigger const* trigger) {
    switch (trigger->code) {
    case 1:
        // An event that closes a window is used up by it, and during name entry this event does
        // nothing.
        if (closeWindows(false) || phase == phaseNameEntry)
            return;
        // While anyone lives it toggles the pause. After all have died, music still playing means
        // the game ends at the end of the next frame; otherwise it is deleted at once.
        if (livingPlayers > 0)
            pause(!paused);
        else if (resources->musicManager && resources->musicManager->isPlaying())
            finishRequested = true;
        else
            // The main loop deletes the state; it must not delete itself while handling this.
            deleteRequested = true;
        return;
    case 2:
        if (closeWindows(true))
            return;
        // The entry is ended only once its panel is visible, that is, after the quiet time.
        if (phase == phaseNameEntry) {
            if (resources->pEnterName->getVisible())
                endNameEntry();
        } else if (livingPlayers == 0)
            restart();
        return;
    case 5:
        if (phase != phaseNameEntry && livingPlayers > 0 && !paused)
            pause(true);
        return;
    case 201:
        if (phase == phaseNameEntry)
            return;
        hidePanel(resources->pInGame);
        // Exploding every ship ends the game; aborted makes gameOver skip the high-score checks.
        aborted = true;
        for (Player* p : player)
            if (p)
                p->explode();
        paused = false;
        return;
    case 204:
        if (livingPlayers > 0) {
            Player* p = playerOf(trigger->data);
            if (p && !paused)
                p->fire();
        } else if (phase == phaseGameOver && gameOverClock >= specs.gameOverRestartDelay) {
            restart();
        }
        return;
    case 206:
        if (Player* p = playerOf(trigger->data))
            if (!paused)
                p->startTimeWarp();
        return;
    default:
        GameState::handleEvent(trigger);
    }
}

void Game::closeWindowSoundSettings(bool confirm) {
    GameState::closeWindowSoundSettings(confirm);
    resources->pInGame->setVisible(true);
    resources->btnInGameSoundSettings->setFocused(true);
}

void Game::closeWindowControls(bool confirm) {
    // The edited evaluator is taken before the window closes, to choose which button gets the
    // focus back.
    ravek::InputEvaluator* edited = editedEvaluator;
    GameState::closeWindowControls(confirm);
    resources->pInGame->setVisible(true);
    if (edited == resources->evaluatorGamePlayerMulti[0])
        resources->btnInGameControlsMultiplayer1->setFocused(true);
    else if (edited == resources->evaluatorGamePlayerMulti[1])
        resources->btnInGameControlsMultiplayer2->setFocused(true);
    else
        resources->btnInGameControlsSinglePlayer->setFocused(true);
}

HighscoreTable* Game::getHighscores() {
    return &resources->highscores.table(gameType);
}

Player* Game::playerOf(int data) const {
    // The range check uses the number of players, so data 1 gives null in single player even
    // though the array has two slots.
    if (data < 0 || data >= static_cast<int>(players))
        return nullptr;
    return player[data];
}

Player* Game::asPlayer(QuellonSprite const* p) const {
    for (unsigned i = 0; i < players; ++i)
        if (p && player[i] == p)
            return player[i];
    return nullptr;
}

// The frame

void Game::doPerform(int layer, unsigned int ms) {
    GameState::doPerform(layer, ms);
    // Only layer 1 runs the game, and a pause freezes clocks, phases and sprites alike.
    if (layer != 1 || paused)
        return;
    float elapsed = static_cast<float>(ms);
    performClocks(elapsed);
    performInput();
    performPhase(elapsed);
    performTimeWarp(elapsed);
    performEngines(elapsed);
    if (ravek::particles::Starfield* stars = resources->starfield) {
        // On name entry and game over the starfield eases toward the menu speed; in play it
        // follows the scroll speed times the time factor.
        if (phase == phaseNameEntry || phase == phaseGameOver)
            stars->speedFactor = approach(stars->speedFactor, specs.menuStarfieldSpeed,
                                          specs.starfieldEasing * elapsed);
        else
            stars->speedFactor = specs.starfieldSpeedFactor * scrollSpeed * timeFactor;
    }
    for (Player* p : player)
        if (p && p->alive)
            p->performHud(elapsed);
    // gameIsOver makes gameOver run only once, on the first frame with no living player.
    if (livingPlayers == 0 && !gameIsOver)
        gameOver();
    if (finishRequested)
        deleteRequested = true;
}

void Game::performClocks(float ms) {
    // Once the quota is reached every clock stops, including mode B's crystals and extras.
    if (stageQuotaReached)
        return;
    // The step is warped and truncated: 16.7 ms at a factor of 0.5 gives 8.
    unsigned step = static_cast<unsigned>(ms * timeFactor);
    asteroidClock += step;
    // The loop catches up on several spawns after a long frame.
    while (asteroidClock > asteroidInterval) {
        asteroidClock -= asteroidInterval;
        spawnAsteroid();
    }
    // Mode B's speed-ups and extras run only while its single player lives.
    if (gameType != singlePlayerB || !player[0]->alive)
        return;
    speedupClock += step;
    // The interval is recomputed after each speed-up, because the scroll speed just grew.
    for (unsigned interval = specs.speedupInterval(scrollSpeed); interval < speedupClock;
         interval = specs.speedupInterval(scrollSpeed)) {
        speedupClock -= interval;
        player[0]->addScore(static_cast<unsigned>(specs.modeBSpeedupPoints));
        scrollSpeed += specs.modeBSpeedupScroll;
        unsigned shortest = static_cast<unsigned>(specs.modeBMinAsteroidInterval);
        // Each speed-up shortens the asteroid interval by modeBSpeedupInterval, but not below
        // modeBMinAsteroidInterval.
        if (asteroidInterval > shortest)
            asteroidInterval = ravek::max(
                shortest, asteroidInterval - static_cast<unsigned>(specs.modeBSpeedupInterval));
    }
    unsigned crystalInterval = static_cast<unsigned>(specs.modeBCrystalInterval);
    for (crystalClock += step; crystalClock >= crystalInterval; crystalClock -= crystalInterval)
        spawnExtra(extraScore);
    unsigned extraInterval = static_cast<unsigned>(specs.modeBExtraInterval);
    for (extraClock += step; extraClock >= extraInterval; extraClock -= extraInterval)
        spawnExtra(-1);
}

void Game::performInput() {
    for (unsigned i = 0; i < players; ++i) {
        Player* p = player[i];
        if (!p->alive)
            continue;
        // A missing trigger steers as zero.
        float x = steeringX[i] ? steeringX[i]->value : 0.0f;
        float y = steeringY[i] ? steeringY[i]->value : 0.0f;
        // The screen's y points up, the stick's down.
        p->setDirection(basic_Vector2D<float>(x, -y * specs.steeringFactorY));
        if (shieldTrigger[i]) {
            bool pressed = shieldTrigger[i]->isActive();
            // The shield changes only when the trigger's state differs from it.
            if (pressed != p->shieldOn)
                p->setShield(pressed);
        }
    }
}

void Game::performPhase(float ms) {
    switch (phase) {
    case phasePlay:
        // A stage completes only after the quota is reached and the last asteroid has left or been
        // destroyed.
        if (stageQuotaReached && asteroids.size() == 0) {
            bonus = stageBonus(spawned, killsNeeded, specs.stageBonus);
            pingClock = 0;
            bonusShown = bonus > 0;
            firingAllowed = false;
            phase = phaseStageComplete;
            // Text fades in at 1/1000 alpha per ms, so it is fully shown after 1000 of the 3000
            // ms.
            phaseTimer = 3000.0f;
        }
        break;
    case phaseStageComplete:
        textColor.alpha = ravek::min(1.0f, textColor.alpha + ms / 1000.0f);
        phaseTimer -= ms;
        if (phaseTimer <= 0.0f)
            phase = phaseBonus;
        break;
    case phaseBonus: {
        // The payout is at most 2 points per ms (32 in a 16 ms frame), and each living player
        // receives the full amount.
        int pay = ravek::min(bonus, static_cast<int>(2.0f * ms));
        bonus -= pay;
        for (Player* p : player)
            if (p && p->alive)
                p->addScore(static_cast<unsigned>(pay));
        bool ping = false;
        // pingClock adds 50 until it is non-negative, so at most one ping sounds per frame,
        // however many 50 ms steps passed.
        for (pingClock -= static_cast<int>(ms); pingClock < 0; pingClock += 50)
            ping = true;
        if (ping)
            playMenuSound(resources->ping);
        if (bonus <= 0) {
            phase = phaseWait;
            phaseTimer = 3000.0f;
        }
        break;
    }
    case phaseWait:
        phaseTimer -= ms;
        if (phaseTimer <= 0.0f) {
            phase = phaseFadeOut;
            phaseTimer = 1500.0f;
        }
        break;
    case phaseFadeOut:
        // The text fades out over 1000 ms, and the next stage starts after 1500.
        textColor.alpha = ravek::max(0.0f, textColor.alpha - ms / 1000.0f);
        phaseTimer -= ms;
        if (phaseTimer <= 0.0f)
            initLevel(stage + 1);
        break;
    case phaseNameEntry:
        // The quiet-time countdown runs only until openNameEntry shows the panel.
        if (!resources->pEnterName->getVisible()) {
            phaseTimer -= ms;
            if (phaseTimer <= 0.0f)
                openNameEntry();
        }
        break;
    case phaseGameOver:
        // The clock stops at the restart delay, which keeps the fire check's >= reachable.
        gameOverClock = ravek::min(static_cast<int>(specs.gameOverRestartDelay),
                                   gameOverClock + static_cast<int>(ms));
        break;
    default:
        break;
    }
}

void Game::performTimeWarp(float ms) {
    // When the warp time runs out, the target returns to 1.
    if (static_cast<float>(warpLeft) > ms) {
        warpLeft -= static_cast<unsigned>(ms);
    } else {
        warpLeft = 0;
        timeFactorTarget = 1.0f;
    }
    // While the warp lasts the factor falls toward its target at timeWarpFactorIn per ms;
    // afterwards it rises back at timeWarpFactorOut.
    if (warpLeft > 0)
        timeFactor = ravek::max(timeFactorTarget, timeFactor - specs.timeWarpFactorIn * ms);
    else
        timeFactor = ravek::min(timeFactorTarget, timeFactor + specs.timeWarpFactorOut * ms);
}

void Game::performEngines(float ms) {
    // Every engine moves by the warped time.
    float t = ms * timeFactor;
    ships.perform(t);
    asteroids.perform(t);
    extras.perform(t);
    foes.perform(t);
    foeLasers.perform(t);
    // Fast lasers could pass through a foe within one step.
    playerLasers.perform(t / 2.0f);
    playerLasers.testCollisions(&foes);
    playerLasers.perform(t / 2.0f);

    ships.testCollisions(&asteroids);
    ships.testCollisions(&extras);
    ships.testCollisions(&foes);
    playerLasers.testCollisions(&asteroids);
    playerLasers.testCollisions(&foes);
    foeLasers.testCollisions(&asteroids);
    foeLasers.testCollisions(&ships);
}

// Spawning

void Game::spawnAsteroid() {
    if (livingPlayers == 0)
        return;
    short n = static_cast<short>(stage);
    float largeChance = gameType == singlePlayerB ? specs.modeBChanceLargeAsteroid
                                                  : specs.getChanceLargeAsteroid(n);
    // Mode B uses a fixed large-asteroid chance; the other modes take it from the stage.
    bool large = ravek::random(1.0f) < largeChance;
    int energy = ravek::random(1.0f) < specs.getChanceAsteroidEnergy(n)
                     ? ravek::random_int(specs.getMaxAsteroidEnergy(n))
                     : 0;
    Asteroid* asteroid = new Asteroid(large ? asteroidLarge : asteroidSmall, energy, true);
    float width = resources->viewport.width;
    float height = resources->viewport.height;
    // The asteroid starts above the screen, by its own height plus up to 30% more of the screen
    // height.
    float y = height + asteroid->height + ravek::random(0.3f * height);
    basic_Vector2D<float> v = specs.getAsteroidVelocity(scrollSpeed);
    // Its drift until it comes down to the crossing height, so that it crosses it on screen.
    float drift = v.x * (specs.asteroidCrossHeight - y) / v.y;
    asteroid->position = basic_Vector2D<float>(ravek::random(-drift, width - drift), y);
    asteroid->velocity = v;
    asteroids.addFront(asteroid);
    // spawned feeds the stage bonus.
    ++spawned;
}

void Game::spawnContainer() {
    asteroids.addFront(new Container());
}

void Game::spawnExtra(int type) {
    ExtraType t = type < 0 ? getExtraType() : static_cast<ExtraType>(type);
    extras.addFront(new Extra(t, spawnPoint()));
}

void Game::spawnFoe(int side) {
    if (foeSlot[0] && foeSlot[1])
        return;
    bool right = side > 0;
    // A positive side means right and a negative one left. Side 0 takes the free slot when one is
    // taken, and otherwise picks at random.
    if (side == 0)
        right = foeSlot[0] || foeSlot[1] ? foeSlot[1] == nullptr : ravek::random_int(1) == 1;
    int slot = right ? 1 : 0;
    // A taken slot means no foe is created.
    if (foeSlot[slot])
        return;
    foeSlot[slot] = new Foe(right);
}

ExtraType Game::getExtraType() {
    // Every call starts afresh: weights left over from another game or mode must not count.
    ExtraWeights weights = {};
    // Each living player overwrites the weights, so only the last living one's count.
    for (unsigned i = 0; i < players; ++i)
        if (player[i] && player[i]->alive)
            weights = extraWeights(gameType == singlePlayerB, stage, player[i]->laserType,
                                   player[i]->speedups, player[i]->fireRate,
                                   player[i]->shieldEnergy, player[i]->timeWarps);
    float sum = 0.0f;
    for (float w : weights.weight)
        sum += w;
    // Weights that are all zero or not a number give a score extra.
    if (!(sum > 0.0f))
        return extraScore;
    for (float& w : weights.weight)
        w /= sum;
    return static_cast<ExtraType>(ravek::randomProb(5, weights.weight));
}

// Scoring

void Game::destroyedAsteroid(Player* by, Asteroid* asteroid) {
    if (!by)
        return;
    by->addScore(static_cast<unsigned>(
        asteroid->type == asteroidLarge ? specs.pointsAsteroidLarge : specs.pointsAsteroidSmall));
    // Only counted asteroids reduce the quota; reaching 0 stops spawning for the stage.
    if (asteroid->counted && asteroidQuota > 0 && --asteroidQuota == 0)
        stageQuotaReached = true;
    if (--containerCountdown <= 0) {
        // The countdown is reloaded by adding, so an overshoot carries over into the next count.
        containerCountdown += static_cast<int>(std::floor(0.4 * killsNeeded));
        containerDue();
    }
    // The foe spawns once per stage, when the countdown first reaches zero; afterwards it stays at
    // 0.
    if (foeCountdown > 0 && --foeCountdown == 0)
        spawnFoe(0);
    // A container made due just above spawns here, after this kill's scoring.
    spawnDueContainer();
}

void Game::destroyedFoe(Player* by, Foe*) {
    if (!by)
        return;
    by->addScore(static_cast<unsigned>(specs.pointsFoe));
    spawnDueContainer();
}

void Game::spawnDueContainer() {
    if (containersDue > 0 && livingPlayers > 0) {
        spawnContainer();
        --containersDue;
    }
}

// Pure rules

int stageBonus(int spawned, int killsNeeded, int fullBonus) {
    double k = killsNeeded;
    // Example with 20 kills needed and a full bonus of 1000: up to 30 spawned pays 1000, 60 or
    // more pays 0, and 45 pays floor(1000 * 15 / 30) = 500.
    if (spawned <= 1.5 * k)
        return fullBonus;
    if (spawned >= 3 * killsNeeded)
        return 0;
    return static_cast<int>(std::floor(fullBonus * (3.0 * k - spawned) / (1.5 * k)));
}

ExtraWeights extraWeights(bool modeB, int stage, int laserType, int speedups, int fireRate,
                          float shieldEnergy, int timeWarps) {
    ExtraWeights w = {};
    if (modeB) {
        // Mode B weighs only speed-ups, by the number still missing.
        w.weight[extraSpeedup] = static_cast<float>(ravek::max(0, specs.maxSpeedups - speedups));
        return w;
    }
    // The level a weight aims for grows with the stage: 1 at stage 1, 3 at stage 4.
    int f = stage / 2 + 1;
    int lowest = ravek::min(laserType, ravek::min(fireRate, speedups));
    // Worked example: f = 3, cap 5 and offset 1 give min(3, 4) = 3, so level 1 weighs 2, and level
    // 3 or above weighs 0.
    auto missing = [f](int cap, int level) {
        return static_cast<float>(
            ravek::max(0, ravek::min(f, cap - specs.extraWeightOffset) - level));
    };
    w.weight[extraLaserType] = missing(specs.maxLaserType, laserType);
    w.weight[extraSpeedup] = missing(specs.maxSpeedups, speedups);
    w.weight[extraFireRate] = missing(specs.maxFireRate, fireRate);
    // Shield and time warp weigh in only once the lowest of the three upgrade levels reaches their
    // threshold; the shield's weight is the missing energy counted in extras.
    if (lowest >= specs.shieldWeightLevel)
        w.weight[extraShield] = (specs.maxShield - shieldEnergy) / specs.shieldPerExtra;
    if (lowest >= specs.timeWarpWeightLevel)
        w.weight[extraTimeWarp] = static_cast<float>(specs.maxTimeWarps - timeWarps);
    return w;
}

} // namespace quellon
