#include "fiscalhandle.h"

#include "classiffiscaldao.h"
#include "fiscaldao.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtextutils.h"

QString TFiscalHandle::FormataNumero(int largura, int casas, const TKxDecimal& valor)
{
    const int decimais = qMax(casas, 0);
    const TKxDecimal arredondado = valor.Rescaled(decimais);
    const qint64 unidades = arredondado.Units() < 0 ? -arredondado.Units() : arredondado.Units();
    QString digitos = QString::number(unidades).rightJustified(decimais + 1, u'0');
    QString texto;
    if (decimais > 0) {
        const QString inteiro = digitos.left(digitos.size() - decimais);
        texto = inteiro.rightJustified(qMax(largura - decimais - 1, 1), u'0') + u'.' + digitos.right(decimais);
    } else {
        texto = digitos.rightJustified(largura, u'0');
    }
    return arredondado.Units() < 0 ? u'-' + texto : texto;
}

QString TFiscalHandle::CampoNumero(int largura, int casas, const TKxDecimal& valor, const QString& nota,
                                   const QString& campo)
{
    const QString texto = FormataNumero(largura, casas, valor);
    if (texto.size() > largura)
        throw EKxError(QStringLiteral("-Nota %1: o valor %2 do campo %3 não cabe em %4 posições.")
                           .arg(nota.trimmed(), valor.Rescaled(qMax(casas, 0)).ToString(), campo)
                           .arg(largura));
    return texto;
}

QString TFiscalHandle::CampoTexto(int largura, const QString& texto)
{
    return texto.left(largura).leftJustified(largura, u' ');
}

qint64 TFiscalHandle::RetiraDbId(qint64 chave)
{
    return TKxConnection::GetDbId() != 0 ? chave / 100 : chave;
}

QString TFiscalHandle::CodigoCentroCusto(int centroCusto)
{
    const TSqlComando sql = TFiscalDAO::GetSqlCentroCusto(centroCusto);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return QStringLiteral("000000");
    const QString digitos = OnlyDigits(kxsql::Text(linhas.first().value(0)));
    return FormataNumero(6, 0, TKxDecimal(digitos.isEmpty() ? 0 : digitos.toLongLong(), 0));
}

int TFiscalHandle::ProximoDesmembramento(const QString& classificacao)
{
    return TClassifFiscalDAO::ProximoDesmembramento(classificacao);
}

void TFiscalHandle::CarregaCodigosServico(int empresa)
{
    m_codigosServico.clear();
    const TSqlComando sql = TFiscalDAO::GetSqlCodigosServico(empresa);
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params))
        m_codigosServico.append({kxsql::Text(r[3]).trimmed(), kxsql::Text(r[2]).trimmed(), kxsql::Text(r[1]).trimmed()});
}

QString TFiscalHandle::CodigoServicoProduto(const QString& produto, const QString& cfop) const
{
    const QString p = produto.trimmed();
    const QString c = cfop.trimmed();
    const TCodigoServico* primeiro = nullptr;
    for (const TCodigoServico& codigo : m_codigosServico) {
        if (codigo.Produto != p)
            continue;
        if (codigo.Cfop == c)
            return codigo.Codigo;
        if (!primeiro)
            primeiro = &codigo;
    }
    return primeiro ? primeiro->Codigo : QString();
}
