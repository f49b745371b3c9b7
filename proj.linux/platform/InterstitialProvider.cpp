/*
 * Keeps one lookup function per advertising network and asks the networks in an order chosen by
 * language and priority. showInterstitialInOrder walks that order and resolves each network
 * through get. Lookups must be installed beforehand, since a network without one is passed over.
 */
#include "platform/InterstitialProvider.h"

#include <map>
#include <utility>

namespace razorbill {

namespace {

// Created on first use, so install also works during static initialization.
std::map<InterstitialNetwork, InterstitialProviders::Lookup>& lookups() {
    static std::map<InterstitialNetwork, InterstitialProviders::Lookup> installed;
    return installed;
}

}  // namespace

void InterstitialProviders::install(InterstitialNetwork network, Lookup lookup) {
    lookups()[network] = std::move(lookup);
}

InterstitialProvider* InterstitialProviders::get(InterstitialNetwork network) {
    auto it = lookups().find(network);
    // The lookup is called on each request, and its result is not kept here. An empty function is
    // tested first because calling it would throw.
    return it != lookups().end() && it->second ? it->second() : nullptr;
}

void InterstitialProviders::reset() { lookups().clear(); }

std::vector<InterstitialNetwork> interstitialOrder(bool chinese, int priority) {
    using N = InterstitialNetwork;
    if (!chinese) return {N::AdMob};
    switch (priority) {
        case 0:
        case 4:
            return {N::AdMob, N::LiMei, N::Waps};
        case 1:
            return {N::LiMei, N::AdMob, N::Waps};
        case 2:
        case 3:
            return {N::Waps, N::AdMob, N::LiMei};
        default:
            return {N::AdMob};
    }
}

bool showInterstitialInOrder(bool chinese, int priority) {
    for (InterstitialNetwork network : interstitialOrder(chinese, priority)) {
        InterstitialProvider* provider = InterstitialProviders::get(network);
        // The first success ends the loop, so the lookups of later networks are not called.
        if (provider && provider->showInterstitialAd()) return true;
    }
    return false;
}

void prepareInterstitials(bool chinese, int priority) {
    if (InterstitialProvider* admob = InterstitialProviders::get(InterstitialNetwork::AdMob))
        admob->prepareInterstitialAd();
    // Outside Chinese the order holds AdMob alone, so nothing else needs preparing.
    if (!chinese) return;
    InterstitialProvider* other = nullptr;
    if (priority == 3) {
        other = InterstitialProviders::get(InterstitialNetwork::Waps);
    } else if (priority == 1) {
        other = InterstitialProviders::get(InterstitialNetwork::LiMei);
    }
    if (other) other->prepareInterstitialAd();
}

}  // namespace razorbill
