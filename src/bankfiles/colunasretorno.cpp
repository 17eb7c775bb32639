#include "colunasretorno.h"

#include "kxcolformatlist.h"
#include "kxfieldvalue.h"
#include "kxformattext.h"
#include "kxmessagesink.h"

#include <QDateTime>
#include <QVariant>

namespace colunasretorno {

TKxDecimal Dinheiro(TKxColFormatList* r, const QString& nome)
{
    if (r->IndexOfCol(nome) < 0)
        return TKxDecimal(0, 2);
    const QVariant v = r->ColByName(nome)->Value();
    if (KxIsNull(v))
        return TKxDecimal(0, 2);
    if (v.canConvert<TKxDecimal>() && v.typeId() != QMetaType::QString)
        return v.value<TKxDecimal>().Rescaled(2);
    return TKxDecimal(r->ColByName(nome)->AsCurrency(), 4).Rescaled(2);
}

QDate Data(TKxColFormatList* r, const QString& nome)
{
    if (r->IndexOfCol(nome) < 0)
        return QDate();
    const QVariant v = r->ColByName(nome)->Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate();
}

QString Texto(TKxColFormatList* r, const QString& nome)
{
    return r->IndexOfCol(nome) < 0 ? QString() : r->ColByName(nome)->AsString();
}

bool LeRegistros(TKxFormatText& formato, int& progresso, const std::function<void()>& avisa,
                 const std::function<QString()>& leRegistro, const std::function<bool(const QString&)>& cabecalho,
                 const std::function<bool(const QString&)>& ehTitulo,
                 const std::function<void(const QString&)>& leTitulo)
{
    formato.AbreArquivo();
    progresso = 0;
    bool primeira = true;
    try {
        while (!formato.Eof()) {
            ++progresso;
            avisa();
            const QString registro = leRegistro();
            if (primeira) {
                primeira = false;
                if (!cabecalho(registro)) {
                    formato.FechaLeitura();
                    return false;
                }
            }
            if (registro.isEmpty())
                continue;
            if (ehTitulo(registro))
                leTitulo(registro);
        }
    } catch (...) {
        formato.FechaLeitura();
        throw;
    }
    formato.FechaLeitura();
    return true;
}

}  // namespace colunasretorno
