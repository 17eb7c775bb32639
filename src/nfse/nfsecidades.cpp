/*
 * Keeps the one table of served cities, one row per IBGE code, with the names the send, return and
 * print screens use. Each row also holds the handle class name, the send mode and the XML family.
 * Todas builds the vector once, on its first call, and returns that same static every time.
 * PorIbge scans it in order and returns a pointer into it. Since the vector is never changed after
 * it is built, the pointer stays valid for the rest of the program.
 */
#include "nfsecidades.h"

#include "kxtextutils.h"

const std::vector<TNFSeCidades::TCidade>& TNFSeCidades::Todas()
{
    // Several rows may share a handle and family, as Belém and Brasília do. Uberlândia has no
    // handle and the fmNenhuma family, so Converte refuses its batch.
    static const std::vector<TCidade> cidades = {
        {"1501402", "Belém", "Belem", "Belem", "", "TNFsePadraoUnicoHandle", meAssincrono, fmSaoPaulo},
        {"2304400", "Fortaleza", "Fortaleza", "Fortaleza", "Fortaleza", "TNFSeFortalezaHandle", meAssincrono, fmAbrasf100},
        {"3170206", "Uberlândia", "Uberlandia", "Uberlandia", "Uberlandia", "", meAssincrono, fmNenhuma},
        {"3301702", "Duque de Caxias", "DuqueDeCaxias", "DuqueDeCaxias", "DuqueDeCaxias", "TNFSeDuqueCaxiasHandle",
         meAssincrono, fmAbrasf100},
        {"3304557", "Rio de Janeiro", "RioDeJaneiro", "RioDeJaneiro", "", "TNFSeRioDeJaneiroHandle", meAssincrono,
         fmAbrasf100},
        {"3509502", "Campinas", "Campinas", "Campinas", "", "TNFSeCampinasHandle", meAssincrono, fmCampinas},
        {"3513504", "Cubatão", "CubataoSP", "Cubatao", "Cubatao", "TNFSeCubataoXmlHandle", meAssincrono, fmCubatao},
        {"3518800", "Guarulhos", "Guarulhos", "Guarulhos", "", "TNFSeGuarulhosHandle", meAssincrono, fmAbrasf100},
        {"3529401", "Mauá", "Maua", "Maua", "Maua", "TNFSeMauaHandle", meAssincrono, fmAbrasf100},
        {"3547809", "Santo André", "SantoAndre", "SantoAndre", "", "TNFSeSantoAndreHandle", meAssincrono, fmAbrasf100},
        {"3550308", "São Paulo", "SaoPaulo", "SaoPaulo", "SaoPaulo", "TNFSeSaoPauloHandle", meAssincrono, fmSaoPaulo},
        {"3551009", "São Vicente", "SaoVicente", "SaoVicente", "SaoVicente", "TNFSeSaoVicenteHandle", meAssincrono,
         fmAbrasf100},
        {"4101804", "Araucária", "AraucariaPR", "AraucariaPR", "AraucariaPR", "TNFSeAraucariaHandle",
         meSincronoComLogin, fmAraucaria},
        {"4104808", "Cascavel", "Cascavel", "Cascavel", "Cascavel", "TNFSeCascavelHandle", meAssincrono, fmAbrasf100},
        {"4115200", "Maringá", "Maringa", "Maringa", "Maringa", "TNFSeMaringaHandle", meSincrono, fmAbrasf20},
        {"4208203", "Itajaí", "Itajai", "Itajai", "Itajai", "TNFSeItajaiHandle", meAssincrono, fmAbrasf100},
        {"5300108", "Brasília", "Brasilia", "Brasilia", "", "TNFsePadraoUnicoHandle", meAssincrono, fmSaoPaulo},
    };
    return cidades;
}

const TNFSeCidades::TCidade* TNFSeCidades::PorIbge(const QString& ibge)
{
    // Non-digits are dropped first, so "35-50308" becomes "3550308" and matches São Paulo.
    const QString codigo = OnlyDigits(ibge);
    for (const TCidade& c : Todas()) {
        // Only an exact match of all seven digits counts; a prefix or a longer code matches no
        // row.
        if (codigo == QLatin1String(c.ibge))
            return &c;
    }
    // The caller gets nullptr for any code the table does not list.
    return nullptr;
}
