/*
 * Builds the data behind the printed RPS. Each CarregaDados call takes one of the note's print
 * data sets by name: the header sets add values to m_cabecalho, and ITENS_SERVICOS appends one
 * memory-table row per service line. Every call ends by writing all kept header values into every
 * row, so header data reaches the rows whichever set comes first. The item-history text must
 * arrive with "DADOS DA NOTA" before the items are loaded, or the lines are not merged into one.
 * PreparaRelatorio then masks documents and telephones, fills the footer and sets the number
 * formats.
 */
#include "impressaofiscalprinthandle.h"

#include "empresa.h"
#include "kxclientdataset.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "municipio.h"
#include "relatorioprojeto.h"
#include "runtimesession.h"

namespace impressaofiscalprint {

// One memory-table field. For ftBCD the size is the scale: CriaTabela gives precision 18, and
// Atribui rescales decimals to it, so every value here keeps four places.
struct TCampo {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

// The memory table. Its texts hold whatever the note's columns hold, and
// descriptions and observations are memos: the receipt prints them whole.
const TCampo kCampos[] = {
    {"pk_pedidonota", ftInteger, 0},
    {"numero", ftString, 20},
    {"CFOP_Descricao", ftString, 100},
    {"data_emissao", ftTimeStamp, 0},
    {"nome_cliente", ftString, 60},
    {"cnpj_cpf_cliente", ftString, 20},
    {"comercial_cnpj_cpf", ftString, 20},
    {"comercial_bairro", ftString, 60},
    {"comercial_endereco", ftString, 100},
    {"comercial_complemento", ftString, 60},
    {"comercial_numero", ftString, 10},
    {"comercial_cep", ftString, 10},
    {"comercial_municipio", ftString, 50},
    {"comercial_uf", ftString, 2},
    {"rg_ie_cliente", ftString, 20},
    {"inscr_municipal", ftString, 20},
    {"descricao_reduzida", ftMemo, 0},
    {"quantidade", ftBCD, 4},
    {"valor_unitario", ftBCD, 4},
    {"valor_total_bruto", ftBCD, 4},
    {"valor_total_liquido", ftBCD, 4},
    {"valor_total_servico", ftBCD, 4},
    {"aliquota_iss", ftBCD, 4},
    {"valor_iss", ftBCD, 4},
    {"total_geral", ftBCD, 4},
    {"observacao", ftMemo, 0},
    {"cfop", ftString, 4},
    {"endereco_final", ftString, 200},
    {"telefone", ftString, 20},
    {"valor_total2", ftBCD, 4},
    {"dtemissaonfe", ftTimeStamp, 0},
    {"numeronfe", ftString, 8},
    {"codverificacao", ftString, 8},
    {"cod_servico", ftString, 10},
    {"Nome_Empresa", ftString, 100},
};

// "DADOS DA NOTA" columns copied as they are: memory field, source column.
const char* const kDadosNota[][2] = {
    {"numero", "numero"},
    {"data_emissao", "data_emissao"},
    {"nome_cliente", "nome_cliente"},
    {"cnpj_cpf_cliente", "cnpj_cpf_cliente"},
    {"comercial_cnpj_cpf", "comercial_cnpj_cpf"},
    {"comercial_bairro", "comercial_bairro"},
    {"comercial_endereco", "comercial_endereco"},
    {"comercial_complemento", "comercial_complemento"},
    {"comercial_numero", "comercial_numero"},
    {"comercial_cep", "comercial_cep"},
    {"comercial_municipio", "comercial_municipio"},
    {"comercial_uf", "comercial_uf"},
    {"rg_ie_cliente", "rg_ie_cliente"},
    {"inscr_municipal", "comercial_ccm"},
    {"aliquota_iss", "aliquota_iss"},
    {"valor_iss", "valor_iss"},
    {"total_geral", "total_geral"},
    {"numeronfe", "numeronfe"},
    {"codverificacao", "CodVerificacao"},
    {"Nome_Empresa", "Nome_Empresa"},
};

// A column the caller's data set lacks reads as null: the RPS still prints.
QVariant Valor(TKxClientDataSet* dados, const char* coluna)
{
    const TKxField* campo = dados->FindField(QString::fromLatin1(coluna));
    // A missing column and a null value both give an invalid QVariant, which Atribui turns into a
    // cleared field.
    return campo && !campo->IsNull() ? campo->Value() : QVariant();
}

// Empty for a missing or null column, so callers only need to test isEmpty.
QString Texto(TKxClientDataSet* dados, const char* coluna)
{
    const TKxField* campo = dados->FindField(QString::fromLatin1(coluna));
    return campo && !campo->IsNull() ? campo->AsString() : QString();
}

// Reads a numeric column of any field type as an exact decimal; a missing or null column, or a
// text that does not parse, gives a default-constructed TKxDecimal.
TKxDecimal Decimal(TKxClientDataSet* dados, const char* coluna)
{
    const TKxField* campo = dados->FindField(QString::fromLatin1(coluna));
    if (!campo || campo->IsNull())
        return TKxDecimal();
    switch (campo->DataType()) {
    case ftBCD: case ftFMTBcd: case ftCurrency:
        return campo->AsBCD();
    case ftFloat:
        return TKxDecimal::FromDouble(campo->AsFloat(), 6);
    // Integer columns convert without any rounding.
    case ftSmallint: case ftInteger: case ftLargeint:
        return TKxDecimal::FromInt(campo->AsLargeInt());
    default: {
        TKxDecimal valor;
        return TKxDecimal::TryParse(campo->AsString(), &valor) ? valor : TKxDecimal();
    }
    }
}

// A text longer than its field is cut, as the table keeps it.
void Atribui(TKxField* campo, const QVariant& valor)
{
    // Clearing, rather than writing zero or an empty text, leaves the field null, and
    // FormataCampos skips null fields.
    if (!valor.isValid() || valor.isNull()) {
        campo->Clear();
        return;
    }
    if (campo->DataType() == ftString) {
        // A size of 0 means no limit; for example, a 75-character street in the 60-character
        // "comercial_bairro" keeps its first 60 characters.
        campo->SetAsString(campo->Size() > 0 ? valor.toString().left(campo->Size()) : valor.toString());
        return;
    }
    // Decimals go in at the field's own scale; any other value goes through SetValue unchanged.
    if (campo->DataType() == ftBCD && valor.metaType() == QMetaType::fromType<TKxDecimal>()) {
        campo->SetAsBCD(valor.value<TKxDecimal>().Rescaled(campo->Size()));
        return;
    }
    campo->SetValue(valor);
}

// The characters of a document, postal code or telephone under a mask whose
// "A"/"a" positions take them in order ("AA.AAA.AAA/AAAA-AA"). A value of
// another length than the mask takes is kept as typed.
QString AplicaMascara(const QString& valor, const QString& mascara)
{
    const QString limpo = RemoveMaskChars(valor).remove(QLatin1Char(' '));
    // "A" and "a" both mark a slot for one character. For example, "01310100" under "AAAAA-AAA"
    // has 8 characters for 8 slots and becomes "01310-100".
    const int posicoes = mascara.count(QLatin1Char('A')) + mascara.count(QLatin1Char('a'));
    // Any length mismatch returns the original text, separators and all, not the cleaned one.
    if (limpo.size() != posicoes)
        return valor;
    QString resultado;
    int i = 0;
    for (const QChar c : mascara)
        resultado += (c == QLatin1Char('A') || c == QLatin1Char('a')) ? limpo.at(i++) : c;
    return resultado;
}

QString FormataDocumento(const QString& documento)
{
    // The length test uses the cleaned text: "12345678901" becomes "123.456.789-01", and a
    // 14-character value takes the CNPJ mask.
    const QString limpo = RemoveMaskChars(documento).remove(QLatin1Char(' '));
    // Eleven characters are a person's CPF, not a company's CNPJ.
    if (limpo.size() == 11)
        return AplicaMascara(limpo, QStringLiteral("AAA.AAA.AAA-AA"));
    return AplicaMascara(documento, QStringLiteral("AA.AAA.AAA/AAAA-AA"));
}

QString FormataTelefone(const QString& telefone)
{
    // Eleven characters take the five-digit exchange mask. Ten, such as "1134567890", give
    // "(11)3456-7890"; other lengths stay as typed.
    const QString limpo = RemoveMaskChars(telefone).remove(QLatin1Char(' '));
    if (limpo.size() == 11)
        return AplicaMascara(limpo, QStringLiteral("(aa)aaaaa-AAAA"));
    return AplicaMascara(telefone, QStringLiteral("(aa)aaAA-AAAA"));
}

// The session company's values the RPS shows; empty when none is chosen.
struct TEmpresaRps {
    QString telefone;
    QString endereco;
    QString municipio;
    QString uf;
    QString cep;
};

// Reads the company and its municipality from the runtime session. Each part stays empty when its
// data set is closed or has no row, so callers can join the texts without testing.
TEmpresaRps EmpresaSessao()
{
    TEmpresaRps resultado;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->GetInternalDataSet()->Active() || empresa->IsEmpty())
        return resultado;
    resultado.telefone = empresa->GetFieldAsString(TEmpresa::telefone);
    resultado.endereco = empresa->GetFieldAsString(TEmpresa::endereco);
    resultado.uf = empresa->GetFieldAsString(TEmpresa::fk_uf);
    resultado.cep = empresa->GetFieldAsString(TEmpresa::cep);
    TMunicipio* municipio = empresa->GetMunicipio();
    if (municipio->GetInternalDataSet()->Active() && !municipio->IsEmpty())
        resultado.municipio = municipio->GetFieldAsString(TMunicipio::Municipio);
    return resultado;
}

} // namespace impressaofiscalprint

TImpressaoFiscalPrintHandle::TImpressaoFiscalPrintHandle()
{
    // Every output but text offered, none made the default.
    Opcoes.Ativo = true;
    Opcoes.Texto = false;
    Opcoes.PDF = true;
    Opcoes.HTML = true;
    Opcoes.RTF = true;
    Opcoes.UsaPadrao = false;
    Opcoes.NomePadrao = QStringLiteral("NDR");
}

TImpressaoFiscalPrintHandle::~TImpressaoFiscalPrintHandle() = default;

void TImpressaoFiscalPrintHandle::CriaTabela()
{
    // Builds the fields in the order of kCampos and opens the table with no rows. It is created
    // once, on the first CarregaDados call.
    m_tabela = std::make_unique<TKxClientDataSet>();
    m_tabela->Name = QStringLiteral("cdsRps");
    for (const auto& c : impressaofiscalprint::kCampos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tamanho;
        if (c.tipo == ftBCD)
            def.Precision = 18;
        m_tabela->FieldDefs().append(def);
    }
    m_tabela->CreateDataSet();
}

// Only the header branches read the current row, which is the first one after First(). An empty
// header set adds nothing, but the header is still written into the rows.
void TImpressaoFiscalPrintHandle::CarregaDados(TKxClientDataSet* dataSet, const QString& nome)
{
    using namespace impressaofiscalprint;
    if (!m_tabela)
        CriaTabela();
    // A closed or null data set fails before anything is kept, naming the set in the message.
    if (!dataSet || !dataSet->Active())
        throw EKxError(QStringLiteral("-Os dados \"%1\" da impressão do RPS não estão abertos.").arg(nome));
    dataSet->First();
    const QString chave = nome.toUpper();

    if (chave == QLatin1String("DADOS DA NOTA") && !dataSet->IsEmpty()) {
        for (const auto& par : kDadosNota)
            m_cabecalho.insert(QString::fromLatin1(par[0]), Valor(dataSet, par[1]));
        // Example: "Rua A", "10" and "Sala 2" give "Rua A, 10 - Sala 2". With an empty number the
        // result is "Rua A - Sala 2".
        QString endereco = Texto(dataSet, "comercial_endereco");
        const QString numero = Texto(dataSet, "comercial_numero");
        const QString complemento = Texto(dataSet, "comercial_complemento");
        if (!numero.isEmpty())
            endereco += QStringLiteral(", ") + numero;
        if (!complemento.isEmpty())
            endereco += QStringLiteral(" - ") + complemento;
        m_cabecalho.insert(QStringLiteral("endereco_final"), endereco);
        // The telephone is the session company's, not the client's.
        m_cabecalho.insert(QStringLiteral("telefone"), EmpresaSessao().telefone);
        // A zero date (the day count 0) means the note has no NF-e issue date.
        const TKxField* emissaoNfe = dataSet->FindField(QStringLiteral("DTEmissaoNFE"));
        QVariant dtEmissaoNfe;
        if (emissaoNfe && !emissaoNfe->IsNull()) {
            const QDateTime quando = emissaoNfe->AsDateTime();
            // Only the date part is compared with day 0, so any time of day on that date still
            // counts as no date.
            if (quando.isValid() && quando.date() != KxSerialToDateTime(0).date())
                dtEmissaoNfe = quando;
        }
        m_cabecalho.insert(QStringLiteral("dtemissaonfe"), dtEmissaoNfe);
        // Kept for ResumeItens, which runs only if this text is already set when ITENS_SERVICOS is
        // loaded.
        m_historicoItem = Texto(dataSet, "HistoricoItem");
    } else if (chave == QLatin1String("CFOPS DA NOTA") && !dataSet->IsEmpty()) {
        m_cabecalho.insert(QStringLiteral("CFOP_Descricao"), Valor(dataSet, "CFOP_descricao"));
        m_cfop = Texto(dataSet, "cfop");
    } else if (chave == QLatin1String("OBSERVACOES") && !dataSet->IsEmpty()) {
        m_cabecalho.insert(QStringLiteral("observacao"), Valor(dataSet, "observacao"));
    } else if (chave == QLatin1String("ITENS_SERVICOS")) {
        // The wait display counts the source rows and moves one step per row.
        TKxWaitGuard espera(QStringLiteral("Processando...") + chave + QStringLiteral("..."), dataSet->RecordCount());
        try {
            for (; !dataSet->Eof(); dataSet->Next()) {
                m_tabela->Append();
                const TKxDecimal quantidade = Decimal(dataSet, "quantidade");
                const TKxDecimal unitario = Decimal(dataSet, "valor_unitario");
                Atribui(m_tabela->FieldByName(QStringLiteral("descricao_reduzida")), Valor(dataSet, "descricao"));
                m_tabela->FieldByName(QStringLiteral("quantidade"))->SetAsBCD(quantidade.Rescaled(4));
                m_tabela->FieldByName(QStringLiteral("valor_unitario"))->SetAsBCD(unitario.Rescaled(4));
                m_tabela->FieldByName(QStringLiteral("valor_total_bruto"))
                    ->SetAsBCD(Decimal(dataSet, "valor_total_bruto").Rescaled(4));
                m_tabela->FieldByName(QStringLiteral("valor_total_liquido"))
                    ->SetAsBCD(Decimal(dataSet, "valor_total_liquido").Rescaled(4));
                // The second total is computed, not read. For example, 3 × 12.5 gives 37.5000,
                // even where the note's gross total differs.
                m_tabela->FieldByName(QStringLiteral("valor_total2"))->SetAsBCD((quantidade * unitario).Rescaled(4));
                m_tabela->Post();
                // Each row overwrites this value, so the header keeps the last line's service
                // code.
                m_cabecalho.insert(QStringLiteral("cod_servico"), Valor(dataSet, "Cod_Servico"));
                KxWaitStep();
            }
        } catch (...) {
            // A half-built appended row is dropped. The rows already posted are still merged
            // before the error propagates.
            if (m_tabela->State() != dsBrowse)
                m_tabela->Cancel();
            if (!m_historicoItem.isEmpty())
                ResumeItens();
            throw;
        }
        if (!m_historicoItem.isEmpty())
            ResumeItens();
        espera.Hide();
        // The table's cursor goes back to the first row for the report.
        m_tabela->First();
    }
    // Writes the header into every row, including rows from earlier calls, so a header set loaded
    // after the items still reaches them.
    GravaCabecalho();
    m_tabela->First();
}

void TImpressaoFiscalPrintHandle::GravaCabecalho()
{
    // Only rows already in the table are written. With no rows nothing happens, and the values
    // wait in m_cabecalho for a later call.
    for (m_tabela->First(); !m_tabela->Eof(); m_tabela->Next()) {
        m_tabela->Edit();
        for (auto it = m_cabecalho.cbegin(); it != m_cabecalho.cend(); ++it)
            impressaofiscalprint::Atribui(m_tabela->FieldByName(it.key()), it.value());
        m_tabela->Post();
    }
}

// Sums the four columns over all rows, then empties the table and posts a single line. The new
// line has no header values. Inside CarregaDados, the GravaCabecalho that follows writes them
// back.
void TImpressaoFiscalPrintHandle::ResumeItens()
{
    if (!m_tabela)
        return;
    TKxDecimal quantidade, unitario, bruto, liquido;
    for (m_tabela->First(); !m_tabela->Eof(); m_tabela->Next()) {
        quantidade += m_tabela->FieldByName(QStringLiteral("quantidade"))->AsBCD();
        unitario += m_tabela->FieldByName(QStringLiteral("valor_unitario"))->AsBCD();
        bruto += m_tabela->FieldByName(QStringLiteral("valor_total_bruto"))->AsBCD();
        liquido += m_tabela->FieldByName(QStringLiteral("valor_total_liquido"))->AsBCD();
    }
    m_tabela->EmptyDataSet();
    // Summed unit values of different lines mean nothing: the line is priced
    // at its gross total over its quantity, so that quantity × unit value
    // matches the total it shows.
    const TKxDecimal unitarioResumo = quantidade.IsZero() ? TKxDecimal() : bruto.Dividido(quantidade, 4);
    m_tabela->Append();
    impressaofiscalprint::Atribui(m_tabela->FieldByName(QStringLiteral("descricao_reduzida")), m_historicoItem);
    m_tabela->FieldByName(QStringLiteral("quantidade"))->SetAsBCD(quantidade.Rescaled(4));
    m_tabela->FieldByName(QStringLiteral("valor_unitario"))->SetAsBCD(unitarioResumo);
    m_tabela->FieldByName(QStringLiteral("valor_total_bruto"))->SetAsBCD(bruto.Rescaled(4));
    m_tabela->FieldByName(QStringLiteral("valor_total_liquido"))->SetAsBCD(liquido.Rescaled(4));
    // The second total is the gross sum, not quantity × the rounded unit value, so it matches the
    // gross total shown.
    m_tabela->FieldByName(QStringLiteral("valor_total2"))->SetAsBCD(bruto.Rescaled(4));
    m_tabela->Post();
}

void TImpressaoFiscalPrintHandle::FormataCampos()
{
    using namespace impressaofiscalprint;
    if (!m_tabela)
        return;
    // Edits every row. Null fields stay null, and values whose length fits no mask stay as typed.
    for (m_tabela->First(); !m_tabela->Eof(); m_tabela->Next()) {
        m_tabela->Edit();
        TKxField* documento = m_tabela->FieldByName(QStringLiteral("cnpj_cpf_cliente"));
        if (!documento->IsNull())
            documento->SetAsString(FormataDocumento(documento->AsString()));
        TKxField* cep = m_tabela->FieldByName(QStringLiteral("comercial_cep"));
        if (!cep->IsNull())
            cep->SetAsString(AplicaMascara(cep->AsString(), QStringLiteral("AAAAA-AAA")));
        TKxField* telefone = m_tabela->FieldByName(QStringLiteral("telefone"));
        if (!telefone->IsNull())
            telefone->SetAsString(FormataTelefone(telefone->AsString()));
        m_tabela->Post();
    }
    m_tabela->First();
}

// Must run after all data sets are loaded. The footer texts use the session company. With no
// company the address line is only its separators, " -  -  - CEP ".
void TImpressaoFiscalPrintHandle::PreparaRelatorio(TRelatorioProjeto* projeto)
{
    const impressaofiscalprint::TEmpresaRps empresa = impressaofiscalprint::EmpresaSessao();
    const QString rodape = QStringLiteral("Rod");
    TRaveReportHandle::SetText(QStringLiteral("Text21"), rodape, QStringLiteral(" "), projeto, 2);
    TRaveReportHandle::SetText(QStringLiteral("Text22"), rodape, empresa.telefone, projeto, 2);
    TRaveReportHandle::SetText(QStringLiteral("Text23"), rodape,
                               empresa.endereco + QStringLiteral(" - ") + empresa.municipio + QStringLiteral(" - ")
                                   + empresa.uf + QStringLiteral(" - CEP ") + empresa.cep,
                               projeto, 2);
    // Masking happens before renderers are created and the report is prepared, so the prepared
    // report sees the formatted texts.
    FormataCampos();
    TRaveReportHandle::CreateRenderers(Opcoes, projeto);
    const QString visao = QStringLiteral("dv");
    TRaveReportHandle::PrepareReport(projeto, visao, false, QString());
    // Display formats are set after PrepareReport on the "dv" view. Money and quantities show two
    // decimals and the unit value three, for example 1234.5 as "1,234.50".
    for (const char* campo : {"total_geral", "valor_iss", "aliquota_iss", "valor_total_servico", "valor_total_bruto",
                              "valor_total2", "quantidade"})
        TRaveReportHandle::SetFieldDisplayFormat(QString::fromLatin1(campo), QStringLiteral("###,##0.00"), visao,
                                                 projeto);
    TRaveReportHandle::SetFieldDisplayFormat(QStringLiteral("valor_unitario"), QStringLiteral("###,##0.000"), visao,
                                             projeto);
    TRaveReportHandle::SetText(QStringLiteral("NomeRelatorio"), QStringLiteral("Cab"), QStringLiteral("R. P. S."),
                               projeto, 1);
}
