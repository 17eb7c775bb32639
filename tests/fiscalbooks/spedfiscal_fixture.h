#pragma once

// A company and a month of notes (March 2016) for the EFD ICMS/IPI file, and
// an independent reader of the produced file that applies the published
// guide's rules: fields per record, parents before children, every code that
// blocks C, D and H use described in block 0, and the closing counts.
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace spedteste {

// Fields of each record, REG included, in the guide's layout of the year:
// those of layout 010 (2016) and the changes the later layouts brought to the
// records written here (Guia Prático EFD ICMS/IPI, "Alterações leiaute").
inline QHash<QString, int> CamposPorRegistro(int ano = 2016)
{
    QHash<QString, int> campos{
        {"0000", 15}, {"0001", 2}, {"0005", 10}, {"0015", 3}, {"0100", 14}, {"0150", 13}, {"0175", 4},
        {"0190", 3},  {"0200", 12}, {"0220", 3}, {"0400", 3}, {"0450", 3}, {"0460", 3}, {"0990", 2},
        {"C001", 2},  {"C100", 29}, {"C110", 3}, {"C113", 9}, {"C120", 6}, {"C130", 8}, {"C140", 7},
        {"C141", 4},  {"C160", 7},  {"C170", 37}, {"C172", 4}, {"C177", 3}, {"C178", 4}, {"C190", 12},
        {"C195", 3},  {"C300", 11}, {"C320", 9}, {"C321", 10}, {"C350", 12}, {"C370", 7}, {"C400", 5},
        {"C405", 7},  {"C410", 3},  {"C420", 5}, {"C460", 10}, {"C470", 11}, {"C490", 8}, {"C990", 2},  {"D001", 2}, {"D100", 23}, {"D190", 9}, {"D990", 2}, {"E001", 2},
        {"E100", 3},  {"E110", 15}, {"E111", 4}, {"E116", 10}, {"E500", 4}, {"E510", 6}, {"E520", 8},
        {"E530", 7},  {"E990", 2},  {"G001", 2}, {"G990", 2}, {"H001", 2}, {"H005", 4}, {"H010", 11},
        {"H990", 2},  {"K001", 2},  {"K990", 2}, {"1001", 2}, {"1990", 2}, {"9001", 2}, {"9900", 3},
        {"9990", 2},  {"9999", 2}};
    if (ano >= 2017) {
        campos["0200"] = 13;  // CEST
        campos["C113"] = 10;  // CHV_DOCe
        campos["1010"] = 10;  // IND_EXP ... IND_AER
    }
    if (ano >= 2018)
        campos["D100"] = 25;  // COD_MUN_ORIG, COD_MUN_DEST
    if (ano >= 2019) {
        campos["B001"] = 2;
        campos["B990"] = 2;
        campos["C170"] = 38;  // VL_ABAT_NT
        campos["1010"] = 13;  // IND_GIAF1, IND_GIAF3, IND_GIAF4
        campos.remove("C177");  // now COD_INF_ITEM only: no IPI seal
    }
    if (ano >= 2020)
        campos["1010"] = 14;  // IND_REST_RESSARC_COMPL_ICMS
    if (ano >= 2022)
        campos["0220"] = 4;  // COD_BARRA
    return campos;
}

// The parent of each record in the guide's hierarchy.
inline const QHash<QString, QString>& Pais()
{
    static const QHash<QString, QString> pais{
        {"0001", "0000"}, {"0005", "0001"}, {"0015", "0001"}, {"0100", "0001"}, {"0150", "0001"},
        {"0175", "0150"}, {"0190", "0001"}, {"0200", "0001"}, {"0220", "0200"}, {"0400", "0001"},
        {"0450", "0001"}, {"0460", "0001"}, {"0990", "0000"}, {"C001", "0000"}, {"C100", "C001"},
        {"C110", "C100"}, {"C113", "C110"}, {"C120", "C100"}, {"C130", "C100"}, {"C140", "C100"},
        {"C141", "C140"}, {"C160", "C100"}, {"C170", "C100"}, {"C172", "C170"}, {"C177", "C170"},
        {"C178", "C170"}, {"C190", "C100"}, {"C195", "C100"}, {"C300", "C001"}, {"C320", "C300"},
        {"C321", "C320"}, {"C350", "C001"}, {"C370", "C350"}, {"C400", "C001"}, {"C405", "C400"},
        {"C410", "C405"}, {"C420", "C405"}, {"C460", "C405"}, {"C470", "C460"}, {"C490", "C405"}, {"C990", "0000"}, {"D001", "0000"},
        {"D100", "D001"}, {"D190", "D100"}, {"D990", "0000"}, {"E001", "0000"}, {"E100", "E001"},
        {"E110", "E100"}, {"E111", "E110"}, {"E116", "E110"}, {"E500", "E001"}, {"E510", "E500"},
        {"E520", "E500"}, {"E530", "E520"}, {"E990", "0000"}, {"G001", "0000"}, {"G990", "0000"},
        {"H001", "0000"}, {"H005", "H001"}, {"H010", "H005"}, {"H990", "0000"}, {"K001", "0000"},
        {"K990", "0000"}, {"1001", "0000"}, {"1010", "1001"}, {"1990", "0000"}, {"B001", "0000"}, {"B990", "0000"}, {"9001", "0000"}, {"9900", "9001"},
        {"9990", "0000"}, {"9999", "0000"}};
    return pais;
}

inline int Nivel(const QString& registro)
{
    int nivel = 0;
    QString r = registro;
    while (Pais().contains(r)) {
        r = Pais().value(r);
        ++nivel;
    }
    return nivel;
}

inline QStringList Campos(const QString& linha)
{
    QStringList c = linha.split(u'|');
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    return c;
}

// The guide's checks on a whole file of the year's layout; each problem
// found is one text.
inline QStringList VerificaArquivo(const QByteArray& bytes, int ano = 2016)
{
    const QHash<QString, int> camposDoAno = CamposPorRegistro(ano);
    QStringList problemas;
    if (!bytes.endsWith("\r\n"))
        problemas << QStringLiteral("sem CR LF no fim");
    if (bytes.count("\n") != bytes.count("\r\n"))
        problemas << QStringLiteral("linha sem CR LF");
    QStringList linhas = KxCp1252Decode(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    QHash<QString, int> quantos;
    QHash<QChar, int> porBloco;
    QHash<QString, QSet<QString>> descritos;  // 0150, 0190, 0200, 0400, 0450, 0460 by code
    struct TRef {
        int Linha;
        QString Tipo, Codigo;
    };
    QVector<TRef> referencias;
    const QString ordemBlocos = QStringLiteral("0BCDEGHK19");
    int blocoAnterior = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        const QStringList c = Campos(l);
        if (!l.startsWith(u'|') || !l.endsWith(u'|') || c.isEmpty()) {
            problemas << QStringLiteral("linha %1 mal formada: %2").arg(i + 1).arg(l);
            continue;
        }
        const QString reg = c[0];
        ++quantos[reg];
        ++porBloco[reg.at(0)];
        const int bloco = int(ordemBlocos.indexOf(reg.at(0)));
        if (bloco < blocoAnterior)
            problemas << QStringLiteral("linha %1: bloco %2 fora de ordem").arg(i + 1).arg(reg.at(0));
        blocoAnterior = qMax(blocoAnterior, bloco);
        if (!camposDoAno.contains(reg))
            problemas << QStringLiteral("linha %1: registro %2 desconhecido").arg(i + 1).arg(reg);
        else if (camposDoAno.value(reg) != c.size())
            problemas << QStringLiteral("linha %1: %2 com %3 campos, o leiaute tem %4")
                             .arg(i + 1)
                             .arg(reg)
                             .arg(c.size())
                             .arg(camposDoAno.value(reg));
        if (Pais().contains(reg)) {
            const QString pai = Pais().value(reg);
            const int nivelPai = Nivel(pai);
            QString achado;
            for (int j = i - 1; j >= 0; --j) {
                const QString r = Campos(linhas[j]).value(0);
                if (Nivel(r) <= nivelPai) {
                    achado = r;
                    break;
                }
            }
            if (achado != pai)
                problemas << QStringLiteral("linha %1: %2 sem o pai %3 (achou %4)").arg(i + 1).arg(reg, pai, achado);
        }
        if (reg == QLatin1String("0150") || reg == QLatin1String("0190") || reg == QLatin1String("0200") ||
            reg == QLatin1String("0400") || reg == QLatin1String("0450") || reg == QLatin1String("0460")) {
            if (descritos[reg].contains(c.value(1)))
                problemas << QStringLiteral("linha %1: %2 %3 descrito duas vezes").arg(i + 1).arg(reg, c.value(1));
            descritos[reg].insert(c.value(1));
        }
        auto ref = [&](const char* tipo, int campo) {
            if (!c.value(campo).isEmpty())
                referencias.append({i + 1, QString::fromLatin1(tipo), c.value(campo)});
        };
        if (reg == QLatin1String("0200"))
            ref("0190", 5);
        else if (reg == QLatin1String("C100") || reg == QLatin1String("C113") || reg == QLatin1String("C160"))
            ref("0150", reg == QLatin1String("C160") ? 1 : 3);
        else if (reg == QLatin1String("C110"))
            ref("0450", 1);
        else if (reg == QLatin1String("C195"))
            ref("0460", 1);
        else if (reg == QLatin1String("C170")) {
            ref("0200", 2);
            ref("0190", 5);
            ref("0400", 11);
        } else if (reg == QLatin1String("C321") || reg == QLatin1String("C470")) {
            ref("0200", 1);
            ref("0190", reg == QLatin1String("C321") ? 3 : 4);
        } else if (reg == QLatin1String("C370")) {
            ref("0200", 2);
            ref("0190", 4);
        } else if (reg == QLatin1String("D100"))
            ref("0150", 3);
        else if (reg == QLatin1String("H010")) {
            ref("0200", 1);
            ref("0190", 2);
            ref("0150", 7);
        }
    }
    for (const TRef& r : referencias)
        if (!descritos.value(r.Tipo).contains(r.Codigo))
            problemas << QStringLiteral("linha %1: %2 %3 não descrito no bloco 0").arg(r.Linha).arg(r.Tipo, r.Codigo);
    // Closing records and block 9.
    QHash<QString, int> declarados;
    for (const QString& l : std::as_const(linhas)) {
        const QStringList c = Campos(l);
        const QString reg = c.value(0);
        if (reg == QLatin1String("9900")) {
            if (declarados.contains(c.value(1)))
                problemas << QStringLiteral("9900 de %1 repetido").arg(c.value(1));
            declarados[c.value(1)] = c.value(2).toInt();
        }
        else if (reg.endsWith(QLatin1String("990")) && reg != QLatin1String("9990") && reg.size() == 4) {
            if (c.value(1).toInt() != porBloco.value(reg.at(0)))
                problemas << QStringLiteral("%1 declara %2 linhas, o bloco tem %3")
                                 .arg(reg, c.value(1))
                                 .arg(porBloco.value(reg.at(0)));
        } else if (reg == QLatin1String("9990")) {
            if (c.value(1).toInt() != porBloco.value(u'9'))
                problemas << QStringLiteral("9990 declara %1, o bloco 9 tem %2").arg(c.value(1)).arg(porBloco.value(u'9'));
        } else if (reg == QLatin1String("9999")) {
            if (c.value(1).toInt() != linhas.size())
                problemas << QStringLiteral("9999 declara %1, o arquivo tem %2").arg(c.value(1)).arg(linhas.size());
        }
    }
    for (auto it = quantos.constBegin(); it != quantos.constEnd(); ++it)
        if (declarados.value(it.key(), -1) != it.value())
            problemas << QStringLiteral("9900 de %1: %2, o arquivo tem %3")
                             .arg(it.key())
                             .arg(declarados.value(it.key(), -1))
                             .arg(it.value());
    for (auto it = declarados.constBegin(); it != declarados.constEnd(); ++it)
        if (it.value() <= 0)
            problemas << QStringLiteral("9900 de %1 com quantidade %2: o registro não está no arquivo")
                             .arg(it.key())
                             .arg(it.value());
        else if (it.value() != quantos.value(it.key()))
            problemas << QStringLiteral("9900 declara %1 de %2, o arquivo tem %3")
                             .arg(it.value())
                             .arg(it.key())
                             .arg(quantos.value(it.key()));
    return problemas;
}

inline QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QStringList LinhasDe(const QByteArray& bytes)
{
    QStringList l = KxCp1252Decode(bytes).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.constLast().isEmpty())
        l.removeLast();
    return l;
}

inline QStringList DoRegistro(const QStringList& linhas, const QString& registro)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + registro + u'|'))
            r << l;
    return r;
}

} // namespace spedteste
