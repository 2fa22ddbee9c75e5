/*
 * Declares the rules, about and credits texts, each returned as bytes.
 */
#pragma once

#include <QByteArray>

namespace tollvane::assetgen {

QByteArray RulesText();
QByteArray AboutText();
QByteArray CreditsText();

}  // namespace tollvane::assetgen
