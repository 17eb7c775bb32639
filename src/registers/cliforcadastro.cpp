/*
 * Checks and stores client/supplier registration data. The field checks return a TFalhaCliFor
 * naming the first failing field, and the document check queries ALLCLIFOR for duplicates. Helpers
 * count default addresses and contacts in client datasets, derive and save the default tax
 * configuration, and read and write per-company credit limits. Each query goes through Consulta,
 * which takes the given connection or the default one. The namespace helpers hold the shared
 * parsing rules: a person type is its first letter upper-cased, and a flag is set only when its
 * text is "1".
 */
#include "cliforcadastro.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <memory>

namespace cliforcadastro {

// A null connection falls back to TKxConnection::GetDefault, so every caller below may pass
// nullptr.
TKxConnection* Conexao(TKxConnection* conexao)
{
    return conexao ? conexao : TKxConnection::GetDefault();
}

std::unique_ptr<TKxDataSet> Consulta(TKxConnection* conexao, const QString& sql)
{
    // The returned unique_ptr owns the query, which is released when the caller's variable leaves
    // scope.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetConnection(Conexao(conexao));
    return query;
}

// A blank-field failure carries no message; the field alone identifies it.
TFalhaCliFor EmBranco(TCampoCliFor campo)
{
    TFalhaCliFor falha;
    falha.Campo = campo;
    falha.EmBranco = true;
    return falha;
}

TFalhaCliFor Falha(TCampoCliFor campo, const QString& mensagem)
{
    TFalhaCliFor falha;
    falha.Campo = campo;
    falha.Mensagem = mensagem;
    return falha;
}

// The trimmed text must parse as a 64-bit integer above zero: " 15 " passes, while "0", "-3" and
// "abc" fail.
bool NumeroPositivo(const QString& texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    return ok && valor > 0;
}

// Only the first non-blank character counts, upper-cased: " juridica" gives "J", and an empty text
// gives an empty letter.
QString Letra(const QString& tipoPessoa)
{
    return tipoPessoa.trimmed().left(1).toUpper();
}

// A null value is unset. Otherwise only the trimmed text "1" is set, so " 1 " counts and "S" or
// "true" do not.
bool Marcado(const QVariant& valor)
{
    return !valor.isNull() && valor.toString().trimmed() == QLatin1String("1");
}

}  // namespace cliforcadastro

QString TCliForCadastro::CaptionDocumento(const QString& tipoPessoa)
{
    // Only "F" is labelled CPF; every other letter, empty included, is labelled CNPJ.
    return cliforcadastro::Letra(tipoPessoa) == QLatin1String("F") ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
}

TFalhaCliFor TCliForCadastro::ValidaDados(const TDadosCliFor& dados, TCampoCliFor campo, bool permiteDocumentoEmBranco,
                                          TKxConnection* conexao)
{
    using namespace cliforcadastro;
    // Nenhum means every field is checked; any other value checks only that field.
    const bool todos = campo == TCampoCliFor::Nenhum;
    auto regra = [&](TCampoCliFor c) { return todos || campo == c; };
    const QString tipo = Letra(dados.TipoPessoa);

    // Checks run in a fixed order and the first failure is returned, so a blank code hides every
    // later problem.
    if (regra(TCampoCliFor::Codigo)) {
        const QString codigo = dados.Codigo.trimmed();
        // "0" counts as blank, as does whitespace alone.
        if (codigo.isEmpty() || codigo == QLatin1String("0"))
            return EmBranco(TCampoCliFor::Codigo);
    }
    if (regra(TCampoCliFor::Nome) && dados.Nome.trimmed().isEmpty())
        return EmBranco(TCampoCliFor::Nome);
    // Activity is required only for type J, and it must be a positive number.
    if (regra(TCampoCliFor::Atividade) && tipo == QLatin1String("J") && !NumeroPositivo(dados.Atividade))
        return EmBranco(TCampoCliFor::Atividade);
    if (regra(TCampoCliFor::NomeFantasia) && dados.NomeFantasia.trimmed().isEmpty())
        return EmBranco(TCampoCliFor::NomeFantasia);
    if (regra(TCampoCliFor::TipoPessoa) && tipo.isEmpty())
        return EmBranco(TCampoCliFor::TipoPessoa);
    if (regra(TCampoCliFor::Documento)) {
        // Type E skips both the blank check and the document validation.
        if (dados.Documento.trimmed().isEmpty() && !permiteDocumentoEmBranco && tipo != QLatin1String("E"))
            return Falha(TCampoCliFor::Documento,
                         CaptionDocumento(tipo) + QStringLiteral(" da empresa deve ser preenchido!"));
        if (tipo != QLatin1String("E")) {
            // A blank document reaches this only when blanks are allowed, and ChecaDocumento then
            // returns success at once.
            const TFalhaCliFor documento = ChecaDocumento(dados, permiteDocumentoEmBranco, conexao);
            if (documento.Falhou())
                return documento;
        }
    }
    if (regra(TCampoCliFor::DataCadastro) && dados.DataCadastro.trimmed().isEmpty())
        return EmBranco(TCampoCliFor::DataCadastro);
    if (regra(TCampoCliFor::Situacao) && dados.Situacao.trimmed().isEmpty())
        return EmBranco(TCampoCliFor::Situacao);
    // The role rule applies only when every field is checked; a single-field request never reaches
    // it.
    if (todos && !dados.Cliente && !dados.Fornecedor)
        return Falha(TCampoCliFor::Papel,
                     QStringLiteral("É preciso escolher pelo menos uma das opções(Cliente, Fornecedor)!"));
    return {};
}

TFalhaCliFor TCliForCadastro::ChecaDocumento(const TDadosCliFor& dados, bool permiteDocumentoEmBranco,
                                             TKxConnection* conexao)
{
    using namespace cliforcadastro;
    // When blank documents are allowed, the document is not validated at all, even if one was
    // typed.
    if (permiteDocumentoEmBranco)
        return {};
    const QString caption = CaptionDocumento(dados.TipoPessoa);
    const QString documento = dados.Documento.trimmed();
    // A failure here is marked SoDigito, unlike the duplicate failure below.
    if (!ValidaCPFCNPJ(documento, Letra(dados.TipoPessoa))) {
        TFalhaCliFor falha = Falha(TCampoCliFor::Documento, caption + QStringLiteral(" não esta correto."));
        falha.SoDigito = true;
        return falha;
    }
    // An edited record whose document is unchanged skips the duplicate search.
    if (!dados.Inserindo && documento == dados.DocumentoGravado.trimmed())
        return {};
    bool ok = false;
    // A code that does not parse binds -1, which excludes only a row keyed -1.
    qint64 chave = dados.Codigo.trimmed().toLongLong(&ok);
    if (!ok)
        chave = -1;
    // Only client or supplier records count as duplicates, and the record itself is left out by
    // its key.
    auto query = Consulta(conexao, QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE CPF = :CPF "
                                                  "AND PK_CLIFOR <> :PK_CLIFOR AND (CLIENTE = '1' OR FORNECEDOR = '1')"));
    query->SetParamByName(QStringLiteral("CPF"), documento);
    query->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    query->Open();
    if (query->IsEmpty())
        return {};
    // The message names the first row found, its key and name, after a carriage return.
    return Falha(TCampoCliFor::Documento, caption + QStringLiteral(" já cadastrado. ") + QLatin1Char('\r')
                                              + QStringLiteral("Cliente/Fornecedor -> ") + query->Fields(0)->AsString()
                                              + QStringLiteral(" - ") + query->Fields(1)->AsString());
}

bool TCliForCadastro::CodigoExiste(TKxConnection* conexao, qint64 chave)
{
    // Only the key is tested here; the client and supplier flags play no part.
    auto query = cliforcadastro::Consulta(conexao, QStringLiteral("SELECT 1 FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR"));
    query->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    query->Open();
    return !query->IsEmpty();
}

bool TCliForCadastro::PermiteDocumentoEmBranco(TKxConnection* conexao, qint64 empresa)
{
    auto query = cliforcadastro::Consulta(
        conexao, QStringLiteral("SELECT B.PERMITECNPJCPFBRANCO FROM ALLEMPRESAS A, FATPREFERENCIA B "
                                "WHERE A.PK_EMPRESAS = :PK_EMPRESAS AND A.FK_PREFERENCIA = B.PK_PREFERENCIA"));
    query->SetParamByName(QStringLiteral("PK_EMPRESAS"), empresa);
    query->Open();
    // A company without a preference row, or with any value other than "1", does not allow blank
    // documents.
    return !query->IsEmpty() && query->Fields(0)->AsString().trimmed() == QLatin1String("1");
}

QList<int> TCliForCadastro::FiltrosObrigatorios(const QString& parametro)
{
    QList<int> filtros;
    // Entries are split on ';' and each must be an integer from 1 to 10. Repeats and other text
    // are dropped, keeping first-seen order: "3; 12;x;3;1" gives [3, 1], and an empty parameter
    // gives an empty list.
    for (const QString& parte : parametro.split(QLatin1Char(';'))) {
        bool ok = false;
        const int numero = parte.trimmed().toInt(&ok);
        if (ok && numero >= 1 && numero <= 10 && !filtros.contains(numero))
            filtros.append(numero);
    }
    return filtros;
}

QStringList TCliForCadastro::ChecaEnderecosPadrao(TKxClientDataSet* enderecos)
{
    using namespace cliforcadastro;
    QStringList avisos;
    // A null or inactive dataset counts as no rows and gets the same warning as an empty one.
    const int linhas = enderecos && enderecos->Active() ? enderecos->RecordCount() : 0;
    if (linhas == 0) {
        avisos << QStringLiteral("Não Existe endereço padrão cadastrado!");
        return avisos;
    }
    const int padrao = enderecos->FieldByName(QStringLiteral("ENDDEFAULT"))->Index();
    // Each address type is checked against its own flag column; the lower-case name is the one
    // shown in the warning.
    const struct {
        const char* Tipo;
        const char* Coluna;
    } tipos[] = {{"entrega", "ENTREGA"}, {"comercial", "COMERCIAL"}, {"cobranca", "COBRANCA"}, {"faturamento", "FATURAMENTO"}};
    for (const auto& tipo : tipos) {
        const int coluna = enderecos->FieldByName(QString::fromLatin1(tipo.Coluna))->Index();
        int contagem = 0;
        // A row counts only when both the type flag and ENDDEFAULT are set. For example, two
        // delivery rows marked default give one warning for entrega, while a type with no default
        // gives none.
        for (int linha = 0; linha < linhas; ++linha) {
            if (Marcado(enderecos->ValueAt(linha, coluna)) && Marcado(enderecos->ValueAt(linha, padrao)))
                ++contagem;
        }
        if (contagem > 1)
            avisos << QStringLiteral("Existe mais de um endereço do tipo ") + QString::fromLatin1(tipo.Tipo)
                          + QStringLiteral(" definido como padrão!");
    }
    // Warnings are collected rather than returned at the first one, so a single call reports every
    // type with more than one default.
    return avisos;
}

QString TCliForCadastro::ChecaContatosPadrao(TKxClientDataSet* contatos)
{
    using namespace cliforcadastro;
    // Absent or empty contacts give an empty answer, not a warning.
    if (SemContatos(contatos))
        return {};
    const int padrao = contatos->FieldByName(QStringLiteral("PADRAO"))->Index();
    int contagem = 0;
    for (int linha = 0; linha < contatos->RecordCount(); ++linha) {
        // The loop stops at the second default found; one default or none passes.
        if (Marcado(contatos->ValueAt(linha, padrao)) && ++contagem > 1)
            return QStringLiteral("Existe mais de um contato definido como padrão!");
    }
    return {};
}

bool TCliForCadastro::SemContatos(TKxClientDataSet* contatos)
{
    return !contatos || !contatos->Active() || contatos->RecordCount() == 0;
}

void TCliForCadastro::AdicionaContatoPadrao(TKxClientDataSet* contatos)
{
    // The dataset must be active and have NOME and PADRAO fields. The row is posted but not
    // applied to the database here.
    contatos->Append();
    contatos->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Contato Padrão"));
    contatos->FieldByName(QStringLiteral("PADRAO"))->SetAsString(QStringLiteral("1"));
    contatos->Post();
}

void TCliForCadastro::ConfiguracaoPadrao(const QString& tipoPessoa, const QString& inscricaoEstadual,
                                         QVariant& contribuinte, QVariant& consumidorFinal)
{
    const QString tipo = cliforcadastro::Letra(tipoPessoa);
    // Both outputs are cleared first, so types E and empty leave them null, which
    // GravaConfiguracaoPadrao takes as "leave unset".
    contribuinte = QVariant();
    consumidorFinal = QVariant();
    if (tipo == QLatin1String("E") || tipo.isEmpty())
        return;
    const QString ie = inscricaoEstadual.trimmed();
    // An empty state registration, or "ISENTO" in any case, counts as exempt.
    const bool isento = ie.isEmpty() || ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
    // Only type J with a registration is a contributor. For example, J with "123" gives
    // contributor "1" and final consumer "0", while F, or J with "isento", gives "0" and "1".
    const bool contribui = tipo == QLatin1String("J") && !isento;
    contribuinte = contribui ? QStringLiteral("1") : QStringLiteral("0");
    consumidorFinal = contribui ? QStringLiteral("0") : QStringLiteral("1");
}

bool TCliForCadastro::GravaConfiguracaoPadrao(TKxConnection* conexao, qint64 cliFor, const QString& tipoPessoa,
                                              const QString& inscricaoEstadual)
{
    using namespace cliforcadastro;
    // Only the KxConFireBiard server type is handled; any other answers false without writing.
    if (Conexao(conexao)->ServerType() != KxConFireBiard)
        return false;
    auto linha = Consulta(conexao, QStringLiteral("SELECT * FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :PK_CLIFOR"));
    linha->SetRefreshCache(false);
    linha->SetParamByName(QStringLiteral("PK_CLIFOR"), cliFor);
    linha->Open();
    // An existing configuration row is never overwritten, and false then means nothing was
    // written.
    if (!linha->IsEmpty())
        return false;
    QVariant contribuinte;
    QVariant consumidorFinal;
    ConfiguracaoPadrao(tipoPessoa, inscricaoEstadual, contribuinte, consumidorFinal);
    linha->Append();
    linha->FieldByName(QStringLiteral("PK_CLIFOR"))->SetAsLargeInt(cliFor);
    if (!contribuinte.isNull())
        linha->FieldByName(QStringLiteral("CONTRIBUINTE"))->SetValue(contribuinte);
    if (!consumidorFinal.isNull())
        linha->FieldByName(QStringLiteral("CONSUMIDORFINAL"))->SetValue(consumidorFinal);
    linha->Post();
    // ApplyChanges follows Post, so the new row goes through the connection before true is
    // returned.
    linha->ApplyChanges();
    return true;
}

// This is the same preference test the credit-data statement makes: an active, non-empty company
// and preference with the flag set.
bool TCliForCadastro::LimitePorEmpresa()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* preferencia = empresa->GetPrefComercial();
    return preferencia && preferencia->Active() && !preferencia->IsEmpty()
           && preferencia->GetFieldAsBoolean(TPrefComercial::UtilizarLimiteCreditoEmpresa);
}

TKxDecimal TCliForCadastro::LeLimiteCredito(TKxConnection* conexao, qint64 cliFor, qint64 empresa)
{
    auto query = cliforcadastro::Consulta(conexao, QStringLiteral("SELECT LIMITECREDITO FROM ALLCLIFORLIMITECREDITO "
                                                                  "WHERE PK_CLIFOR = :PK_CLIFOR AND PK_EMPRESAS = :PK_EMPRESAS"));
    query->SetParamByName(QStringLiteral("PK_CLIFOR"), cliFor);
    query->SetParamByName(QStringLiteral("PK_EMPRESAS"), empresa);
    query->Open();
    // No row, or a null limit, reads as zero with two decimals.
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(0, 2);
    return query->Fields(0)->AsBCD();
}

void TCliForCadastro::GravaLimiteCredito(TKxConnection* conexao, qint64 cliFor, qint64 empresa, const TKxDecimal& limite)
{
    auto linha = cliforcadastro::Consulta(conexao, QStringLiteral("SELECT * FROM ALLCLIFORLIMITECREDITO "
                                                                  "WHERE PK_CLIFOR = :PK_CLIFOR AND PK_EMPRESAS = :PK_EMPRESAS"));
    linha->SetParamByName(QStringLiteral("PK_CLIFOR"), cliFor);
    linha->SetParamByName(QStringLiteral("PK_EMPRESAS"), empresa);
    linha->Open();
    // A missing row is created with both keys, and an existing one is edited, so repeated calls
    // update the limit rather than add rows.
    if (linha->IsEmpty()) {
        linha->Append();
        linha->FieldByName(QStringLiteral("PK_CLIFOR"))->SetAsLargeInt(cliFor);
        linha->FieldByName(QStringLiteral("PK_EMPRESAS"))->SetAsLargeInt(empresa);
    } else {
        linha->Edit();
    }
    linha->FieldByName(QStringLiteral("LIMITECREDITO"))->SetAsBCD(limite);
    linha->Post();
    linha->ApplyChanges();
}
