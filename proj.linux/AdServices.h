#pragma once
// The advertising networks of the program: the three interstitial networks the bridge asks
// (AdMob through AppController, LiMei and Waps through their adapters, each made when first
// asked). Called once before the script is read.
void createAdServices();
