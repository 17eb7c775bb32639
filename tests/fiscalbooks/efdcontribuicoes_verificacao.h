#pragma once

// An independent reader of an EFD-Contribuições file of layouts 003 to 006, written
// from the published guide (not from our writer): fields of every record
// type, each record under its parent, blocks in order with their opening and
// closing records, every participant, item, unit and nature that a record
// names described in block 0 under the same establishment, and the counts of
// each block, of 9900, 9990 and 9999.
#include "kxcp1252.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace efdteste {

// Fields of each record of layout 003, REG included.
inline const QHash<QString, int>& Campos003()
{
    static const QHash<QString, int> campos{
        {"0000", 14}, {"0001", 2},  {"0035", 4},  {"0100", 14}, {"0110", 5},  {"0111", 6},  {"0120", 3},
        {"0140", 9},  {"0145", 6},  {"0150", 13}, {"0190", 3},  {"0200", 12}, {"0205", 5},  {"0206", 2},
        {"0208", 4},  {"0400", 3},  {"0450", 3},  {"0500", 9},  {"0600", 4},  {"0990", 2},  {"A001", 2},
        {"A010", 2},  {"A100", 21}, {"A110", 3},  {"A111", 3},  {"A120", 10}, {"A170", 18}, {"A990", 2},
        {"C001", 2},  {"C010", 3},  {"C100", 29}, {"C110", 3},  {"C111", 3},  {"C120", 6},  {"C170", 37},
        {"C400", 5},  {"C405", 7},  {"C481", 10}, {"C485", 10}, {"C489", 3},  {"C490", 4},  {"C990", 2},
        {"D001", 2},  {"D010", 2},  {"D100", 23}, {"D101", 9},  {"D105", 9},  {"D111", 3},  {"D990", 2},
        {"F001", 2},  {"F990", 2},  {"I001", 2},  {"I990", 2},  {"M001", 2},  {"M100", 15}, {"M200", 13},
        {"M210", 13}, {"M400", 5},  {"M500", 15}, {"M600", 13}, {"M610", 13}, {"M800", 5},  {"M990", 2},
        {"P001", 2},  {"P990", 2},  {"1001", 2},  {"1990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2},
        {"9999", 2}};
    return campos;
}

// Fields of each record in a later layout. Guia Prático 1.35, table 3.1.1
// and its notes: "004" adds no record or field; "005" (from 01/2019) gives
// M210 and M610 the fields 05 to 07 of the adjustments of the base; "006"
// (from 01/2020) adds records (0900, 1011) and a C500 field only.
inline QHash<QString, int> CamposDaVersao(const QString& versao)
{
    QHash<QString, int> campos = Campos003();
    if (versao >= QLatin1String("005")) {
        campos[QStringLiteral("M210")] = 16;
        campos[QStringLiteral("M610")] = 16;
    }
    return campos;
}

// The parent of each record in the guide's hierarchy.
inline const QHash<QString, QString>& Pai003()
{
    static const QHash<QString, QString> pais{
        {"0001", "0000"}, {"0100", "0001"}, {"0110", "0001"}, {"0140", "0001"}, {"0150", "0140"},
        {"0190", "0140"}, {"0200", "0140"}, {"0400", "0140"}, {"0990", "0000"}, {"A001", "0000"},
        {"A010", "A001"}, {"A100", "A010"}, {"A170", "A100"}, {"A990", "0000"}, {"C001", "0000"},
        {"C010", "C001"}, {"C100", "C010"}, {"C170", "C100"}, {"C400", "C010"}, {"C405", "C400"},
        {"C481", "C405"}, {"C485", "C405"}, {"C990", "0000"}, {"D001", "0000"}, {"D010", "D001"},
        {"D100", "D010"}, {"D101", "D100"}, {"D105", "D100"}, {"D990", "0000"}, {"F001", "0000"},
        {"F990", "0000"}, {"I001", "0000"}, {"I990", "0000"}, {"M001", "0000"}, {"M100", "M001"},
        {"M200", "M001"}, {"M210", "M200"}, {"M600", "M001"}, {"M610", "M600"}, {"M990", "0000"},
        {"P001", "0000"}, {"P990", "0000"}, {"1001", "0000"}, {"1990", "0000"}, {"9001", "0000"},
        {"9900", "9001"}, {"9990", "0000"}, {"9999", "0000"}};
    return pais;
}

inline int Nivel003(const QString& registro)
{
    int nivel = 0;
    QString r = registro;
    while (Pai003().contains(r)) {
        r = Pai003().value(r);
        ++nivel;
    }
    return nivel;
}

inline QStringList CamposDe(const QString& linha)
{
    QStringList c = linha.split(u'|');
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    return c;
}

// Every problem found, one text each; empty for a sound file.
inline QStringList VerificaEfd(const QByteArray& bytes, bool comBlocoI, const QString& versao = QString())
{
    // With a version, 0000 must carry it as COD_VER; without, the fields are those of "003".
    QStringList problemas;
    const QHash<QString, int> leiaute = CamposDaVersao(versao.isEmpty() ? QStringLiteral("003") : versao);
    if (!bytes.endsWith("\r\n"))
        problemas << QStringLiteral("sem CR LF no fim");
    if (bytes.count("\n") != bytes.count("\r\n"))
        problemas << QStringLiteral("linha sem CR LF");
    QStringList linhas = KxCp1252Decode(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    const QString ordem = comBlocoI ? QStringLiteral("0ACDFIMP19") : QStringLiteral("0ACDFMP19");
    QString blocosVistos;
    QHash<QString, int> quantos;
    QHash<QChar, int> porBloco;
    // Codes described under the current establishment, by record type.
    QHash<QString, QSet<QString>> descritos;
    QHash<QString, QSet<QString>> porCnpj0140;  // CNPJ -> "0150:code" etc.
    QString cnpjAtual;
    struct TRef {
        int Linha;
        QString Cnpj, Tipo, Codigo;
    };
    QVector<TRef> refs;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        const QStringList c = CamposDe(l);
        if (!l.startsWith(u'|') || !l.endsWith(u'|') || c.isEmpty()) {
            problemas << QStringLiteral("linha %1 mal formada").arg(i + 1);
            continue;
        }
        const QString reg = c[0];
        ++quantos[reg];
        const QChar bloco = reg.at(0);
        ++porBloco[bloco];
        if (!blocosVistos.endsWith(bloco)) {
            if (blocosVistos.contains(bloco))
                problemas << QStringLiteral("linha %1: bloco %2 partido").arg(i + 1).arg(bloco);
            blocosVistos += bloco;
            const QString abertura = reg == QLatin1String("0000") ? QStringLiteral("0000") : QString(bloco) + "001";
            if (reg != abertura)
                problemas << QStringLiteral("linha %1: bloco %2 abre com %3").arg(i + 1).arg(bloco).arg(reg);
        }
        if (!versao.isEmpty() && reg == QLatin1String("0000") && c.value(1) != versao)
            problemas << QStringLiteral("linha %1: COD_VER %2, esperado %3").arg(i + 1).arg(c.value(1), versao);
        if (!leiaute.contains(reg))
            problemas << QStringLiteral("linha %1: registro %2 fora do leiaute").arg(i + 1).arg(reg);
        else if (leiaute.value(reg) != c.size())
            problemas << QStringLiteral("linha %1: %2 com %3 campos, o leiaute tem %4")
                             .arg(i + 1)
                             .arg(reg)
                             .arg(c.size())
                             .arg(leiaute.value(reg));
        if (Pai003().contains(reg)) {
            const QString pai = Pai003().value(reg);
            const int nivelPai = Nivel003(pai);
            QString achado;
            for (int j = i - 1; j >= 0; --j) {
                const QString r = CamposDe(linhas[j]).value(0);
                if (Nivel003(r) <= nivelPai) {
                    achado = r;
                    break;
                }
            }
            if (achado != pai)
                problemas << QStringLiteral("linha %1: %2 sem o pai %3 (achou %4)").arg(i + 1).arg(reg, pai, achado);
        }
        if (reg.endsWith(QLatin1String("001")) && reg != QLatin1String("9001")) {
            // IND_MOV: "0" exactly when the block carries records besides its opening and closing.
            int n = 0;
            for (int j = i + 1; j < linhas.size() && CamposDe(linhas[j]).value(0).at(0) == bloco; ++j)
                ++n;
            const QString esperado = n > 1 ? QStringLiteral("0") : QStringLiteral("1");
            if (c.value(1) != esperado)
                problemas << QStringLiteral("linha %1: %2 com IND_MOV %3").arg(i + 1).arg(reg, c.value(1));
        }
        if (reg == QLatin1String("0140"))
            cnpjAtual = c.value(3);
        if (reg == QLatin1String("A010") || reg == QLatin1String("C010") || reg == QLatin1String("D010"))
            cnpjAtual = c.value(1);
        if (reg == QLatin1String("0150") || reg == QLatin1String("0190") || reg == QLatin1String("0200") ||
            reg == QLatin1String("0400")) {
            const QString chave = reg + u':' + c.value(1);
            if (porCnpj0140[cnpjAtual].contains(chave))
                problemas << QStringLiteral("linha %1: %2 descrito duas vezes").arg(i + 1).arg(chave);
            porCnpj0140[cnpjAtual].insert(chave);
        }
        auto ref = [&](const char* tipo, int campo) {
            if (!c.value(campo).isEmpty())
                refs.append({i + 1, cnpjAtual, QString::fromLatin1(tipo), c.value(campo)});
        };
        if (reg == QLatin1String("0200"))
            ref("0190", 5);
        else if (reg == QLatin1String("A100") || reg == QLatin1String("C100"))
            ref("0150", 3);
        else if (reg == QLatin1String("A170"))
            ref("0200", 2);
        else if (reg == QLatin1String("C170")) {
            ref("0200", 2);
            ref("0190", 5);
            ref("0400", 11);
        } else if (reg == QLatin1String("C481") || reg == QLatin1String("C485"))
            ref("0200", 8);
        else if (reg == QLatin1String("D100"))
            ref("0150", 3);
    }
    if (blocosVistos != ordem)
        problemas << QStringLiteral("blocos %1, o leiaute pede %2").arg(blocosVistos, ordem);
    for (const TRef& r : std::as_const(refs))
        if (!porCnpj0140.value(r.Cnpj).contains(r.Tipo + u':' + r.Codigo))
            problemas << QStringLiteral("linha %1: %2 %3 não descrito no 0140 de %4")
                             .arg(r.Linha)
                             .arg(r.Tipo, r.Codigo, r.Cnpj);
    QHash<QString, int> declarados;
    for (const QString& l : std::as_const(linhas)) {
        const QStringList c = CamposDe(l);
        const QString reg = c.value(0);
        if (reg == QLatin1String("9900"))
            declarados[c.value(1)] = c.value(2).toInt();
        else if (reg == QLatin1String("9999")) {
            if (c.value(1).toInt() != linhas.size())
                problemas << QStringLiteral("9999 declara %1, o arquivo tem %2").arg(c.value(1)).arg(linhas.size());
        } else if (reg.endsWith(QLatin1String("990")) && reg.size() == 4) {
            if (c.value(1).toInt() != porBloco.value(reg.at(0)))
                problemas << QStringLiteral("%1 declara %2 linhas, o bloco tem %3")
                                 .arg(reg, c.value(1))
                                 .arg(porBloco.value(reg.at(0)));
        }
    }
    for (auto it = quantos.constBegin(); it != quantos.constEnd(); ++it)
        if (declarados.value(it.key(), -1) != it.value())
            problemas << QStringLiteral("9900 de %1: %2, o arquivo tem %3")
                             .arg(it.key())
                             .arg(declarados.value(it.key(), -1))
                             .arg(it.value());
    if (declarados.size() != quantos.size())
        problemas << QStringLiteral("9900 lista %1 tipos, o arquivo tem %2").arg(declarados.size()).arg(quantos.size());
    return problemas;
}

} // namespace efdteste
