#include "spedfiscalleiaute.h"

#include <QHash>

namespace {

// COD_VER by year: the version table of the Guia Prático da EFD ICMS/IPI
// (Capítulo II), one layout a calendar year: 008 for 2014, 009 for 2015, 010
// for 2016 (Ato COTEPE/ICMS 09/2008 and its changes up to 81/2017), 011 for
// 2017, 012 for 2018 (Ato COTEPE/ICMS 48/2017, Guia 2.0.21), 013 for 2019
// (Ato COTEPE/ICMS 44/2018, which instituted the Manual de Orientação do
// Leiaute in force since then), 014 for 2020 (Nota Técnica 2018.001 v3.0),
// 015 for 2021 (NT 2020.001, Ato COTEPE/ICMS 44/2020), 016 for 2022 (NT
// 2021.001, Ato COTEPE/ICMS 62/2021, Guia 3.0.7), 017 for 2023 (Guia 3.1.2),
// 018 for 2024, 019 for 2025 and 020 for 2026 (NT 2025.001, Ato COTEPE/ICMS
// 79/2025, Guia 3.1.9).
struct TVersao {
    int Ano;
    const char* Codigo;
};
constexpr TVersao kVersoes[] = {{2014, "008"}, {2015, "009"}, {2016, "010"}, {2017, "011"}, {2018, "012"},
                                {2019, "013"}, {2020, "014"}, {2021, "015"}, {2022, "016"}, {2023, "017"},
                                {2024, "018"}, {2025, "019"}, {2026, "020"}};

// Fields (REG included) of each record this program writes, as the layouts
// 008 to 010 give them; later fields come from the changes below.
const QHash<QString, int>& CamposBase()
{
    static const QHash<QString, int> campos{
        {"0000", 15}, {"0001", 2},  {"0005", 10}, {"0015", 3},  {"0100", 14}, {"0150", 13}, {"0175", 4},
        {"0190", 3},  {"0200", 12}, {"0220", 3},  {"0400", 3},  {"0450", 3},  {"0460", 3},  {"0990", 2},
        {"B001", 2},  {"B990", 2},  {"C001", 2},  {"C100", 29}, {"C110", 3},  {"C113", 9},  {"C120", 6},
        {"C130", 8},  {"C140", 7},  {"C141", 4},  {"C160", 7},  {"C170", 37}, {"C172", 4},  {"C177", 3},
        {"C178", 4},  {"C190", 12}, {"C195", 3},  {"C300", 11}, {"C320", 9},  {"C321", 10}, {"C350", 12},
        {"C370", 7},  {"C400", 5},  {"C405", 7},  {"C410", 3},  {"C420", 5},  {"C460", 10}, {"C470", 11},
        {"C490", 8},  {"C990", 2},  {"D001", 2},  {"D100", 23}, {"D190", 9},  {"D990", 2},  {"E001", 2},
        {"E100", 3},  {"E110", 15}, {"E111", 4},  {"E116", 10}, {"E500", 4},  {"E510", 6},  {"E520", 8},
        {"E530", 7},  {"E990", 2},  {"G001", 2},  {"G990", 2},  {"H001", 2},  {"H005", 4},  {"H010", 11},
        {"H990", 2},  {"K001", 2},  {"K990", 2},  {"1001", 2},  {"1010", 10}, {"1990", 2},  {"9001", 2},
        {"9900", 3},  {"9990", 2},  {"9999", 2}};
    return campos;
}

} // namespace

// The changes of the records written here, from the Guia Prático's sections
// "Alterações leiaute 2017" to "2026" (Guia Prático EFD ICMS/IPI 3.0.1 of
// 01/10/2018 for 2017 to 2019, 3.0.7 for 2020 to 2022, 3.1.2 for 2023 and
// 3.1.9 for 2024 to 2026) and the Atos COTEPE/ICMS that published each layout
// (48/2017 for 2018, 44/2018 for 2019, 62/2021 for 2022, 79/2025 for 2026);
// the layouts of 2023 to 2026 add no field to the records written here (2026
// changes the codes C120's COD_DOC_IMP accepts, not its fields). Campo > 0:
// a field added at the record's end; 0: a record every file of the year
// carries; -1: the record leaves the file in the form written here.
const QVector<TSpedFiscalLeiaute::TAlteracao>& TSpedFiscalLeiaute::Alteracoes()
{
    static const QVector<TAlteracao> alteracoes{
        {"0200", 13, "CEST", 2017},
        {"C113", 10, "CHV_DOCe", 2017},
        // Obligatory register of block 1 (all its indicators "N" here); the
        // 2014 to 2016 files keep the block as they were written before.
        {"1010", 0, "(registro)", 2017},
        {"D100", 24, "COD_MUN_ORIG", 2018},
        {"D100", 25, "COD_MUN_DEST", 2018},
        // Block B (ISS of the Distrito Federal): its opening and closing
        // records in every file, without data elsewhere.
        {"B001", 0, "(registro)", 2019},
        {"B990", 0, "(registro)", 2019},
        {"C170", 38, "VL_ABAT_NT", 2019},
        // C177 becomes "Complemento de item - outras informações" (COD_INF_ITEM
        // of table 5.6, Pernambuco): the IPI control seal has no record any more.
        {"C177", -1, "COD_SELO_IPI, QT_SELO_IPI", 2019},
        {"1010", 11, "IND_GIAF1", 2019},
        {"1010", 12, "IND_GIAF3", 2019},
        {"1010", 13, "IND_GIAF4", 2019},
        {"1010", 14, "IND_REST_RESSARC_COMPL_ICMS", 2020},
        {"0220", 4, "COD_BARRA", 2022},
    };
    return alteracoes;
}

QString TSpedFiscalLeiaute::CodigoVersao(const QDate& dataInicial)
{
    for (const TVersao& v : kVersoes)
        if (v.Ano == dataInicial.year())
            return QString::fromLatin1(v.Codigo);
    return QString();
}

bool TSpedFiscalLeiaute::Escreve(const QString& registro, int ano)
{
    if (!CamposBase().contains(registro) || ano < PrimeiroAno || ano > UltimoAno)
        return false;
    bool entra = false;  // the record comes with a later layout
    for (const TAlteracao& a : Alteracoes()) {
        if (registro != QLatin1String(a.Registro))
            continue;
        if (a.Campo == 0) {
            entra = true;
            if (a.Ano <= ano)
                return true;
        } else if (a.Campo < 0 && a.Ano <= ano) {
            return false;
        }
    }
    return !entra;
}

int TSpedFiscalLeiaute::Campos(const QString& registro, int ano)
{
    if (!Escreve(registro, ano))
        return 0;
    int campos = CamposBase().value(registro);
    for (const TAlteracao& a : Alteracoes())
        if (a.Campo > campos && a.Ano <= ano && registro == QLatin1String(a.Registro))
            campos = a.Campo;
    return campos;
}
