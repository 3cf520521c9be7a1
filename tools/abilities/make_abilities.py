#!/usr/bin/env python3
"""Writes data/abilities/abilities.json, the ability catalogue with its texts in
every language the game ships, and one SVG icon per ability in
data/abilities/icons/. Run from the repository root; --check says whether the
committed files are current."""

import json
import os
import sys

LANGS = ["EN", "ZH", "FR", "DE", "IT", "RU", "ES"]

# key, stat, operation, value, trigger, duration, condition, threshold, comparison, cost, icon glyph, colour
ABILITIES = [
    ("vigour", "Health", "Add", 2.3, "Passive", 0, "HealthValue", 0, "Equal", 1200, "heart", "#e0445a"),
    ("tough_skin", "MaxHealth", "Add", 3, "Passive", 0, "HealthValue", 0, "Equal", 2500, "shield", "#d0603a"),
    ("iron_heart", "MaxHealth", "Mult", 2, "Passive", 0, "HealthValue", 0, "Equal", 3100, "heart2", "#b03050"),
    ("second_wind", "Health", "Mult", 2, "EveryTime", 0, "ComboHitted", 25, "Multiple", 2800, "wind", "#e07090"),
    ("charged_start", "Force", "Add", 3, "Passive", 0, "ForceValue", 0, "Equal", 2100, "bolt", "#f0c020"),
    ("overcharge", "Force", "Mult", 2, "EveryTime", 0, "MonstersKilled", 15, "Multiple", 2600, "bolt2", "#f09020"),
    ("long_arms", "Zone", "Mult", 1.5, "Passive", 0, "ZoneValue", 0, "Equal", 2400, "arrows", "#3aa0e0"),
    ("wide_stance", "MinZone", "Add", 60, "EveryTime", 8, "ComboHitted", 20, "Multiple", 2200, "stance", "#2a80c0"),
    ("open_field", "MaxZone", "Mult", 1.25, "Passive", 0, "ZoneValue", 0, "Equal", 2100, "frame", "#40c0c0"),
    ("shockwave", "MonsterHealth", "Add", -1, "EveryTime", 0, "MonstersKilled", 10, "Multiple", 3000, "burst", "#a050e0"),
    ("slow_groove", "MonstersSpeed", "Mult", 0.6, "EveryTime", 8, "MonstersKilled", 8, "Multiple", 2300, "snail", "#60c060"),
    ("gust", "MonstersPosition", "Add", 120, "EveryTime", 0, "ComboHitted", 30, "Multiple", 2700, "gust", "#80d0f0"),
    ("head_start", "Score", "Add", 500, "Passive", 0, "MonstersKilled", 0, "Equal", 2000, "star", "#f0d040"),
    ("encore", "Score", "Mult", 2, "FirstTime", 0, "ComboHitted", 50, "Equal", 2900, "crown", "#e0b020"),
]

TEXTS = {
    "vigour": [
        ("Vigour", "Start every run with 3 extra health, even above the limit."),
        ("活力", "每局开始时额外获得3点生命，可超过上限。"),
        ("Vigueur", "Commence chaque partie avec 3 points de vie en plus, même au-delà de la limite."),
        ("Lebenskraft", "Jeder Lauf beginnt mit 3 Lebenspunkten mehr, auch über der Grenze."),
        ("Vigore", "Inizia ogni partita con 3 punti vita in più, anche oltre il limite."),
        ("Бодрость", "Каждый забег начинается с 3 дополнительными очками здоровья, даже сверх предела."),
        ("Vigor", "Empieza cada partida con 3 puntos de vida extra, incluso por encima del límite."),
    ],
    "tough_skin": [
        ("Tough Skin", "Your health limit is 3 higher."),
        ("硬皮", "生命上限提高3点。"),
        ("Peau dure", "Ta limite de vie augmente de 3."),
        ("Dicke Haut", "Deine Lebensgrenze liegt 3 Punkte höher."),
        ("Pelle dura", "Il tuo limite di vita aumenta di 3."),
        ("Толстая кожа", "Предел здоровья выше на 3."),
        ("Piel dura", "Tu límite de vida sube 3 puntos."),
    ],
    "iron_heart": [
        ("Iron Heart", "Your health limit is doubled."),
        ("铁之心", "生命上限翻倍。"),
        ("Cœur de fer", "Ta limite de vie est doublée."),
        ("Eisenherz", "Deine Lebensgrenze verdoppelt sich."),
        ("Cuore di ferro", "Il tuo limite di vita raddoppia."),
        ("Железное сердце", "Предел здоровья удваивается."),
        ("Corazón de hierro", "Tu límite de vida se duplica."),
    ],
    "second_wind": [
        ("Second Wind", "Every 25 hits in a combo double your health, up to the limit."),
        ("重振旗鼓", "连击每达到25次，生命翻倍（不超过上限）。"),
        ("Second souffle", "Tous les 25 coups d'un combo, ta vie double, jusqu'à la limite."),
        ("Zweiter Atem", "Alle 25 Treffer einer Kombo verdoppelt sich deine Gesundheit, bis zur Grenze."),
        ("Secondo fiato", "Ogni 25 colpi di una combo la tua vita raddoppia, fino al limite."),
        ("Второе дыхание", "Каждые 25 ударов комбо удваивают здоровье, до предела."),
        ("Segundo aire", "Cada 25 golpes de un combo duplican tu vida, hasta el límite."),
    ],
    "charged_start": [
        ("Charged Start", "Start every run with 3 force already gathered."),
        ("蓄力开局", "每局开始时已积蓄3点力量。"),
        ("Départ chargé", "Commence chaque partie avec 3 points de force déjà accumulés."),
        ("Geladener Start", "Jeder Lauf beginnt mit 3 bereits gesammelten Kraftpunkten."),
        ("Partenza carica", "Inizia ogni partita con 3 punti di forza già accumulati."),
        ("Заряженный старт", "Каждый забег начинается с 3 накопленными очками силы."),
        ("Inicio cargado", "Empieza cada partida con 3 puntos de fuerza ya acumulados."),
    ],
    "overcharge": [
        ("Overcharge", "Every 15th kill doubles the force you have gathered."),
        ("超载", "每击败15个敌人，已积蓄的力量翻倍。"),
        ("Surcharge", "Chaque 15e ennemi vaincu double la force accumulée."),
        ("Überladung", "Jeder 15. besiegte Gegner verdoppelt deine gesammelte Kraft."),
        ("Sovraccarico", "Ogni 15° nemico sconfitto raddoppia la forza accumulata."),
        ("Перегрузка", "Каждый 15-й побеждённый враг удваивает накопленную силу."),
        ("Sobrecarga", "Cada 15.º enemigo derrotado duplica la fuerza acumulada."),
    ],
    "long_arms": [
        ("Long Arms", "Your reach starts half as wide again."),
        ("长臂", "开局时攻击范围扩大一半。"),
        ("Bras longs", "Ta portée commence une fois et demie plus large."),
        ("Lange Arme", "Deine Reichweite beginnt anderthalbmal so breit."),
        ("Braccia lunghe", "La tua portata inizia una volta e mezza più ampia."),
        ("Длинные руки", "Дальность удара в начале в полтора раза шире."),
        ("Brazos largos", "Tu alcance empieza una vez y media más amplio."),
    ],
    "wide_stance": [
        ("Wide Stance", "Every 20 hits in a combo widen your base reach by 60 for 8 beats."),
        ("宽步站姿", "连击每达到20次，基础范围扩大60，持续8拍。"),
        ("Posture large", "Tous les 20 coups d'un combo, ta portée de base s'élargit de 60 pendant 8 temps."),
        ("Breiter Stand", "Alle 20 Treffer einer Kombo wird deine Grundreichweite für 8 Schläge um 60 breiter."),
        ("Posizione larga", "Ogni 20 colpi di una combo la portata base si allarga di 60 per 8 battute."),
        ("Широкая стойка", "Каждые 20 ударов комбо расширяют базовую дальность на 60 на 8 долей."),
        ("Postura amplia", "Cada 20 golpes de un combo amplían tu alcance base en 60 durante 8 tiempos."),
    ],
    "open_field": [
        ("Open Field", "Your reach may grow a quarter wider."),
        ("开阔地", "攻击范围的上限扩大四分之一。"),
        ("Champ libre", "Ta portée peut s'élargir d'un quart de plus."),
        ("Freies Feld", "Deine Reichweite kann ein Viertel breiter werden."),
        ("Campo aperto", "La tua portata può allargarsi di un quarto in più."),
        ("Открытое поле", "Дальность может вырасти на четверть шире."),
        ("Campo abierto", "Tu alcance puede crecer una cuarta parte más."),
    ],
    "shockwave": [
        ("Shockwave", "Every 10th kill deals 1 damage to every enemy in the lanes."),
        ("冲击波", "每击败10个敌人，对路上所有敌人造成1点伤害。"),
        ("Onde de choc", "Chaque 10e ennemi vaincu inflige 1 dégât à tous les ennemis des couloirs."),
        ("Schockwelle", "Jeder 10. besiegte Gegner fügt allen Gegnern auf den Bahnen 1 Schaden zu."),
        ("Onda d'urto", "Ogni 10° nemico sconfitto infligge 1 danno a tutti i nemici nelle corsie."),
        ("Ударная волна", "Каждый 10-й побеждённый враг наносит 1 урон всем врагам на дорожках."),
        ("Onda expansiva", "Cada 10.º enemigo derrotado causa 1 de daño a todos los enemigos de los carriles."),
    ],
    "slow_groove": [
        ("Slow Groove", "Every 8th kill slows the enemies in the lanes to 60% speed for 8 beats."),
        ("慢节奏", "每击败8个敌人，路上的敌人减速至60%，持续8拍。"),
        ("Groove lent", "Chaque 8e ennemi vaincu ralentit les ennemis des couloirs à 60 % pendant 8 temps."),
        ("Langsamer Groove", "Jeder 8. besiegte Gegner bremst die Gegner auf den Bahnen 8 Schläge lang auf 60 %."),
        ("Groove lento", "Ogni 8° nemico sconfitto rallenta i nemici nelle corsie al 60% per 8 battute."),
        ("Медленный грув", "Каждый 8-й побеждённый враг замедляет врагов на дорожках до 60% на 8 долей."),
        ("Ritmo lento", "Cada 8.º enemigo derrotado frena a los enemigos de los carriles al 60 % durante 8 tiempos."),
    ],
    "gust": [
        ("Gust", "Every 30 hits in a combo blow the enemies back by 120."),
        ("狂风", "连击每达到30次，将敌人吹退120。"),
        ("Rafale", "Tous les 30 coups d'un combo repoussent les ennemis de 120."),
        ("Windstoß", "Alle 30 Treffer einer Kombo wehen die Gegner um 120 zurück."),
        ("Raffica", "Ogni 30 colpi di una combo respingono i nemici di 120."),
        ("Порыв", "Каждые 30 ударов комбо отбрасывают врагов на 120."),
        ("Ráfaga", "Cada 30 golpes de un combo empujan a los enemigos 120 hacia atrás."),
    ],
    "head_start": [
        ("Head Start", "Start every run with 500 points."),
        ("先声夺人", "每局开始时获得500分。"),
        ("Longueur d'avance", "Commence chaque partie avec 500 points."),
        ("Vorsprung", "Jeder Lauf beginnt mit 500 Punkten."),
        ("Vantaggio", "Inizia ogni partita con 500 punti."),
        ("Фора", "Каждый забег начинается с 500 очками."),
        ("Ventaja", "Empieza cada partida con 500 puntos."),
    ],
    "encore": [
        ("Encore", "The first time your combo reaches 50, your score doubles."),
        ("安可", "连击首次达到50时，分数翻倍。"),
        ("Rappel", "La première fois que ton combo atteint 50, ton score double."),
        ("Zugabe", "Wenn deine Kombo zum ersten Mal 50 erreicht, verdoppelt sich deine Punktzahl."),
        ("Bis", "La prima volta che la combo arriva a 50, il punteggio raddoppia."),
        ("На бис", "Когда комбо впервые достигает 50, счёт удваивается."),
        ("Bis", "La primera vez que tu combo llega a 50, tu puntuación se duplica."),
    ],
}

GLYPHS = {
    "heart": '<path d="M32 50 C10 34 12 16 24 16 C29 16 32 20 32 22 C32 20 35 16 40 16 C52 16 54 34 32 50 Z" fill="#fff"/>',
    "heart2": '<path d="M32 50 C10 34 12 16 24 16 C29 16 32 20 32 22 C32 20 35 16 40 16 C52 16 54 34 32 50 Z" fill="none" stroke="#fff" stroke-width="4"/><rect x="29" y="24" width="6" height="16" fill="#fff"/><rect x="24" y="29" width="16" height="6" fill="#fff"/>',
    "shield": '<path d="M32 12 L50 18 L48 36 C46 44 38 50 32 52 C26 50 18 44 16 36 L14 18 Z" fill="#fff"/><rect x="29" y="22" width="6" height="20" fill="{c}"/><rect x="22" y="29" width="20" height="6" fill="{c}"/>',
    "wind": '<path d="M12 26 H40 A6 6 0 1 0 34 20" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round"/><path d="M12 36 H46 A6 6 0 1 1 40 42" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round"/>',
    "bolt": '<path d="M36 10 L18 36 H30 L26 54 L46 26 H34 Z" fill="#fff"/>',
    "bolt2": '<path d="M30 10 L14 34 H24 L20 52 L38 26 H28 Z" fill="#fff"/><path d="M44 18 L36 32 H42 L40 44 L50 28 H44 Z" fill="#fff"/>',
    "arrows": '<path d="M8 32 L20 22 V28 H44 V22 L56 32 L44 42 V36 H20 V42 Z" fill="#fff"/>',
    "stance": '<circle cx="32" cy="16" r="5" fill="#fff"/><path d="M32 22 V36 L18 52 M32 36 L46 52 M20 28 H44" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round"/>',
    "frame": '<rect x="12" y="18" width="40" height="28" fill="none" stroke="#fff" stroke-width="4"/><path d="M6 32 L12 26 V38 Z M58 32 L52 26 V38 Z" fill="#fff"/>',
    "burst": '<path d="M32 8 L37 24 L54 18 L42 31 L56 42 L38 40 L36 56 L28 42 L12 50 L20 34 L8 24 L26 24 Z" fill="#fff"/>',
    "snail": '<circle cx="30" cy="32" r="12" fill="none" stroke="#fff" stroke-width="4"/><path d="M30 32 m0 -5 a5 5 0 1 1 -5 5" fill="none" stroke="#fff" stroke-width="3"/><path d="M10 46 H52 L46 36" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round"/>',
    "gust": '<path d="M10 22 H38 M14 32 H50 M10 42 H34" stroke="#fff" stroke-width="4" stroke-linecap="round"/><path d="M44 14 L54 22 L44 30" fill="none" stroke="#fff" stroke-width="4"/>',
    "star": '<path d="M32 8 L38 25 L56 25 L41 36 L47 54 L32 43 L17 54 L23 36 L8 25 L26 25 Z" fill="#fff"/>',
    "crown": '<path d="M10 46 L14 20 L24 32 L32 14 L40 32 L50 20 L54 46 Z" fill="#fff"/><rect x="10" y="48" width="44" height="5" fill="#fff"/>',
}


def icon_svg(glyph, colour):
    body = GLYPHS[glyph].replace("{c}", colour)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 64 64">\n'
            f'  <rect x="2" y="2" width="60" height="60" rx="12" fill="{colour}" stroke="#1c1430" stroke-width="3"/>\n'
            f'  {body}\n</svg>\n')


def catalogue():
    entries = []
    for (key, stat, op, value, trigger, duration, cond, threshold, comparison, cost, glyph, colour) in ABILITIES:
        texts = {lang: {"name": n, "description": d} for lang, (n, d) in zip(LANGS, TEXTS[key])}
        entries.append({
            "name": key, "stat": stat, "value": value, "operation": op, "trigger": trigger,
            "duration": duration, "condition": cond, "threshold": threshold, "comparison": comparison,
            "cost": cost, "icon": f"abilities/icons/{key}", "texts": texts,
        })
    return {"maxActiveAbilities": 3, "abilities": entries}


def outputs():
    files = {"data/abilities/abilities.json": json.dumps(catalogue(), ensure_ascii=False, indent=2) + "\n"}
    for a in ABILITIES:
        files[f"data/abilities/icons/{a[0]}.svg"] = icon_svg(a[10], a[11])
    return files


def main():
    check = "--check" in sys.argv
    stale = []
    for path, text in outputs().items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old == text:
            continue
        if check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    if stale:
        print("out of date:", *stale)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
