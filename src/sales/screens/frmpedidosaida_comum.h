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
#include "telasdocumento.h"

#include <QString>

#include <exception>

namespace frmpedidosaida {

using telasdocumento::Preferencia;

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

using telasdocumento::Protegido;

} // namespace frmpedidosaida
