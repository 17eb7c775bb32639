#include "inutilizacaonfehandle.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QVariant>

namespace inutilizacaonfe {

// A number as the authority takes it: 1 to 999999999.
bool NumeroValido(const QString& texto, qint64& numero)
{
    bool ok = false;
    numero = texto.trimmed().toLongLong(&ok);
    return ok && numero >= 1 && numero <= 999999999;
}

} // namespace inutilizacaonfe

void TInutilizacaoNFeHandle::ValidaCampos(const TInutilizacaoCampos& campos)
{
    if (campos.NumIni.trimmed().isEmpty() || campos.NumFim.trimmed().isEmpty() || campos.Ano.trimmed().isEmpty()
        || campos.Modelo.trimmed().isEmpty() || campos.Serie.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe os campos acima."));
    qint64 inicial = 0;
    qint64 final_ = 0;
    if (!inutilizacaonfe::NumeroValido(campos.NumIni, inicial) || !inutilizacaonfe::NumeroValido(campos.NumFim, final_))
        throw EKxError(QStringLiteral("-\"Número Inicial\" e \"Número Final\" devem ser números inteiros "
                                      "entre 1 e 999999999."));
    if (final_ < inicial)
        throw EKxError(QStringLiteral("-Número final não pode ser menor que o inicial."));
    if (campos.Justificativa.trimmed().size() < 15)
        throw EKxError(QStringLiteral("-Justificativa deve conter no minimo 15 caracteres."));
}

void TInutilizacaoNFeHandle::VerificaSobreposicao(const TInutilizacaoCampos& campos)
{
    const qint64 inicial = campos.NumIni.trimmed().toLongLong();
    const qint64 final_ = campos.NumFim.trimmed().toLongLong();
    bool serieNumerica = false;
    const int serie = campos.Serie.trimmed().toInt(&serieNumerica);
    QString sobreposta;
    GetDefaultConnection()->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbStatement consulta(GetDefaultConnection()->Database(), transacao);
            consulta.Prepare(QStringLiteral("Select serie, NumeroIni, NumeroFin From InutilizacaoNFe "
                                            "Where ano = ? And modelo = ?"));
            consulta.SetParam(0, campos.Ano.trimmed());
            consulta.SetParam(1, campos.Modelo.trimmed());
            consulta.Execute();
            while (consulta.Fetch()) {
                // Stored as typed: "1" and "001" are the same series.
                const QString serieGravada = consulta.Value(0).toString().trimmed();
                const bool mesmaSerie = serieNumerica ? serieGravada.toInt() == serie && !serieGravada.isEmpty()
                                                      : serieGravada == campos.Serie.trimmed();
                if (!mesmaSerie)
                    continue;
                const qint64 ini = consulta.Value(1).toString().trimmed().toLongLong();
                const qint64 fin = consulta.Value(2).toString().trimmed().toLongLong();
                if (ini <= final_ && inicial <= fin && sobreposta.isEmpty())
                    sobreposta = QStringLiteral("%1 a %2").arg(ini).arg(fin);
            }
        },
        true);
    if (!sobreposta.isEmpty())
        throw EKxError(QStringLiteral("-A faixa informada inclui números já inutilizados (%1) neste ano, modelo e "
                                      "série. Nada foi enviado.").arg(sobreposta));
}

void TInutilizacaoNFeHandle::GravaInutilizacao(const TInutilizacaoCampos& campos, const QString& usuario)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    const qint64 chave = conexao->NextID(QStringLiteral("INUTILIZACAONFE"), false);
    const QDateTime agora = conexao->DATETIME();
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement insere(conexao->Database(), t);
        insere.Prepare(QStringLiteral("Insert Into InutilizacaoNFe (pk_inutilizacao, ano, modelo, serie, NumeroIni, "
                                      "NumeroFin, Justificativa, usuario, data) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QVariantList valores = {chave,
                                      campos.Ano.trimmed(),
                                      campos.Modelo.trimmed(),
                                      campos.Serie.trimmed(),
                                      campos.NumIni.trimmed(),
                                      campos.NumFim.trimmed(),
                                      campos.Justificativa.trimmed(),
                                      usuario,
                                      agora};
        for (int i = 0; i < valores.size(); ++i)
            insere.SetParam(i, valores.at(i));
        insere.Execute();
    });
    transacao.Commit();
}

TNfeResposta TInutilizacaoNFeHandle::Inutiliza(TNfeWebService& servico, const TInutilizacaoCampos& campos,
                                               const QString& cnpj, const QString& usuario)
{
    ValidaCampos(campos);
    VerificaSobreposicao(campos);
    TNfeInutilizacao pedido;
    pedido.Ano = campos.Ano.trimmed();
    pedido.Cnpj = cnpj;
    pedido.Modelo = campos.Modelo.trimmed();
    pedido.Serie = campos.Serie.trimmed();
    pedido.NumeroInicial = campos.NumIni.trimmed().toLongLong();
    pedido.NumeroFinal = campos.NumFim.trimmed().toLongLong();
    pedido.Justificativa = campos.Justificativa.trimmed();
    const TNfeResposta resposta = servico.Inutiliza(pedido);
    // The status itself, not a "102" found anywhere in the text: a rejection
    // that merely mentions those digits records nothing.
    if (resposta.cStat == QLatin1String("102"))
        GravaInutilizacao(campos, usuario);
    return resposta;
}
