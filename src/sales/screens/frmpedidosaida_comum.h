#pragma once

// What the sales-order screen's sources share: the company's commercial
// preferences and the general settings as the screen reads them.
#include "config.h"
#include "empresa.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QString>

#include <exception>

namespace frmpedidosaida {

inline QString Preferencia(int coluna)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    return pref && pref->Active() && !pref->IsEmpty() ? pref->GetFieldAsString(coluna).trimmed() : QString();
}

// A general setting that is on; a setting this database lacks is off.
inline bool Ligado(const QString& nome)
{
    try {
        const QString valor = GetConfigGeral()->GetValue(nome).toString().trimmed().toUpper();
        return valor == QLatin1String("1") || valor == QLatin1String("S") || valor == QLatin1String("T");
    } catch (const EKxError&) {
        return false;
    }
}

inline bool Editando(const TKxClientDataSet* dados)
{
    return dados && (dados->State() == dsEdit || dados->State() == dsInsert);
}

template <class F>
auto Protegido(F acao)
{
    return [acao] {
        try {
            acao();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    };
}

} // namespace frmpedidosaida
