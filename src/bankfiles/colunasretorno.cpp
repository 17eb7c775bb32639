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

QString CampoRecusado(TKxColFormatList* r, std::initializer_list<const char*> numeros,
                      std::initializer_list<const char*> datas)
{
    const auto recusado = [r](const char* nome, const char* tipo) -> QString {
        const QString coluna = QString::fromLatin1(nome);
        if (r->IndexOfCol(coluna) < 0)
            return QString();
        TKxColFormat* c = r->ColByName(coluna);
        if (!c->Invalido())
            return QString();
        // The file's text goes into an RTF log: its control characters do not.
        QString lido = c->TextoLido();
        for (QChar& ch : lido)
            if (ch == u'\\' || ch == u'{' || ch == u'}' || ch.unicode() < 32)
                ch = u'?';
        return QStringLiteral("-O campo %1 traz \"%2\", que não é %3.").arg(coluna, lido, QString::fromUtf8(tipo));
    };
    for (const char* nome : numeros) {
        const QString motivo = recusado(nome, "um número");
        if (!motivo.isEmpty())
            return motivo;
        if (Dinheiro(r, QString::fromLatin1(nome)).Sign() < 0)
            return QStringLiteral("-O campo %1 traz um valor negativo (%2).")
                .arg(QString::fromLatin1(nome), Valor(Dinheiro(r, QString::fromLatin1(nome))));
    }
    for (const char* nome : datas) {
        const QString motivo = recusado(nome, "uma data válida");
        if (!motivo.isEmpty())
            return motivo;
    }
    return QString();
}

QString LinhaLog(const TRecusa& recusa)
{
    return QStringLiteral("\\cfRED \\b Linha %1 recusada: \\b0 %2 \\cfBLACK ")
        .arg(QString::number(recusa.Linha), recusa.Motivo);
}

TKxDecimal Centavos(const TKxDecimal& valor)
{
    if (valor.Scale() <= 2)
        return valor.Rescaled(2);
    qint64 divisor = 1;
    for (int i = 2; i < valor.Scale(); ++i)
        divisor *= 10;
    return TKxDecimal(valor.Units() / divisor, 2);
}

QString Valor(const TKxDecimal& valor)
{
    const TKxDecimal v = valor.Rescaled(2);
    const qint64 unidades = v.Units();
    const quint64 absoluto = unidades < 0 ? quint64(0) - quint64(unidades) : quint64(unidades);
    QString inteiro = QString::number(absoluto / 100);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (unidades < 0 ? QStringLiteral("-") : QString()) + inteiro + u','
           + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QLatin1Char('0'));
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
