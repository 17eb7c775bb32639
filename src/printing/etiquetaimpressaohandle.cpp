/*
 * Opens a label query chosen by kind into a query dataset, removes double spaces from its text
 * fields and titles its columns from the stored configuration. The screen binds that dataset with
 * LigaDataSource, and the user marks rows through SELECIONADO. Printing then copies each marked
 * row the requested number of times into a separate all-text dataset, prefixing captions. It loads
 * the configuration's label model, layout, fields and bar-code type into a TEtiquetaRave that
 * reads that copy, and hands it to the Visualizacao callback. An Abre call must therefore come
 * before printing, and the key it stores steers the layout used later.
 */
#include "etiquetaimpressaohandle.h"

#include "etiquetadata.h"
#include "etiquetarave.h"

#include "config.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"

namespace etiquetaimpressao {

// Must match the alias Selecao gives the print mark.
const QString kSelecionado = QStringLiteral("SELECIONADO");

// Each printed column (a compound entry without its "+") and its display name.
QList<QPair<QString, QString>> ColunasExibidas(const TEtiquetaData& dados)
{
    // The first of each pair repeats Selecao's alias rule, so it equals the query's field name;
    // for example, "Municipio+Estado" gives "MUNICIPIOESTADO". The second is the display name that
    // Legendas entries are matched against.
    QList<QPair<QString, QString>> colunas;
    for (const QString& entrada : dados.Colunas.split(QLatin1Char(','), Qt::SkipEmptyParts))
        colunas << qMakePair(QString(entrada).remove(QLatin1Char('+')).trimmed().toUpper(),
                             dados.TranslateFields(entrada, true));
    return colunas;
}

// Turns off the dataset's controls for the copy loop and turns them back on on any exit,
// exceptions included, then returns to the first row. Copying is deleted so only one destructor
// re-enables.
class TControlesDesligados {
public:
    explicit TControlesDesligados(TKxDataSet* dados) : m_dados(dados) { m_dados->DisableControls(); }
    ~TControlesDesligados()
    {
        m_dados->EnableControls();
        try {
            m_dados->First();
        } catch (...) {
            // Back to the first row is a courtesy; a closed set has none.
        }
    }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    TKxDataSet* m_dados;
};

}  // namespace etiquetaimpressao

using namespace etiquetaimpressao;

// Empty until the application sets it. Imprime refuses to print without it.
std::function<void(TEtiquetaRave&)> TEtiquetaImpressaoHandle::Visualizacao;

// The query starts empty; each Abre applies a command to it before opening.
TEtiquetaImpressaoHandle::TEtiquetaImpressaoHandle()
    : m_consulta(TKxDataSet::CreateQuery(QString()))
    , m_impressao(std::make_unique<TKxDataSet>())
{
}

TEtiquetaImpressaoHandle::~TEtiquetaImpressaoHandle() = default;

// With mensagemColuna, any failure to apply or open is reported under a fixed leading message,
// followed by the original text with its leading '-' dropped. Without it, the exception passes
// through unchanged. The key is stored only after a successful open, so a failed open keeps the
// previous key.
void TEtiquetaImpressaoHandle::Abre(const TSqlComando& comando, const QString& chaveConfig, bool mensagemColuna)
{
    try {
        comando.AplicaEm(m_consulta.get());
        m_consulta->Open();
    } catch (const std::exception& erro) {
        if (!mensagemColuna)
            throw;
        // The usual cause first, then what really happened.
        QString causa = QString::fromUtf8(erro.what());
        if (causa.startsWith(QLatin1Char('-')))
            causa.remove(0, 1);
        throw EKxError(QStringLiteral("-Coluna armazenada no xml é diferente da coluna na tabela.\n") + causa);
    }
    m_chaveConfig = chaveConfig;
    RemoveEspacosDuplos();
    AjustaTitulos();
    m_consulta->First();
}

void TEtiquetaImpressaoHandle::AbreCliFor(int chaveIni, int chaveFim, const QString& ordem,
                                          const QString& chaveConfig, const QString& situacao,
                                          const QString& tipoPessoa)
{
    // Builder failures, such as an unknown configuration entry or order key, get the same leading
    // message as open failures. AbreCliForFaturamento and AbreNotasContrato pass their errors on
    // unchanged.
    TSqlComando comando;
    try {
        comando = TEtiquetaDataDAO::SqlCliFor(chaveIni, chaveFim, ordem, chaveConfig, situacao, tipoPessoa);
    } catch (const std::exception& erro) {
        QString causa = QString::fromUtf8(erro.what());
        if (causa.startsWith(QLatin1Char('-')))
            causa.remove(0, 1);
        throw EKxError(QStringLiteral("-Coluna armazenada no xml é diferente da coluna na tabela.\n") + causa);
    }
    Abre(comando, chaveConfig, true);
}

void TEtiquetaImpressaoHandle::AbreProdutos(const QString& codigoIni, const QString& codigoFim, int nota,
                                            const QString& ordem, const QString& chaveConfig,
                                            const QString& situacao, const QString& tipo, int fornecedor, int grupo,
                                            const QString& enderecoIni, const QString& enderecoFim)
{
    TSqlComando comando;
    try {
        // A non-zero note selects the per-note query, and every other filter argument is then
        // ignored.
        comando = nota != 0 ? TEtiquetaDataDAO::SqlProdutosNota(nota, ordem, chaveConfig)
                            : TEtiquetaDataDAO::SqlProdutos(codigoIni, codigoFim, ordem, chaveConfig, situacao, tipo,
                                                            fornecedor, grupo, enderecoIni, enderecoFim);
    } catch (const std::exception& erro) {
        QString causa = QString::fromUtf8(erro.what());
        if (causa.startsWith(QLatin1Char('-')))
            causa.remove(0, 1);
        throw EKxError(QStringLiteral("-Coluna armazenada no xml é diferente da coluna na tabela.\n") + causa);
    }
    Abre(comando, chaveConfig, true);
}

void TEtiquetaImpressaoHandle::AbreNotas(const QString& numeroIni, const QString& numeroFim, int empresa,
                                         const QDate& dataIni, const QDate& dataFim, const QString& chaveConfig)
{
    TSqlComando comando;
    try {
        comando = TEtiquetaDataDAO::SqlNotasFaturamento(numeroIni, numeroFim, empresa, dataIni, dataFim, chaveConfig);
    } catch (const std::exception& erro) {
        QString causa = QString::fromUtf8(erro.what());
        if (causa.startsWith(QLatin1Char('-')))
            causa.remove(0, 1);
        throw EKxError(QStringLiteral("-Coluna armazenada no xml é diferente da coluna na tabela.\n") + causa);
    }
    Abre(comando, chaveConfig, true);
}

void TEtiquetaImpressaoHandle::AbreCliForFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa,
                                                     const QDate& dataIni, const QDate& dataFim,
                                                     const QString& chaveConfig)
{
    Abre(TEtiquetaDataDAO::SqlCliForFaturamento(numeroIni, numeroFim, empresa, dataIni, dataFim, chaveConfig),
         chaveConfig, false);
}

void TEtiquetaImpressaoHandle::AbreNotasContrato(const QString& numeroIni, const QString& numeroFim, int empresa,
                                                 const QDate& dataIni, const QDate& dataFim,
                                                 const QString& chaveConfig)
{
    Abre(TEtiquetaDataDAO::SqlNotasContrato(numeroIni, numeroFim, empresa, dataIni, dataFim, chaveConfig),
         chaveConfig, false);
}

void TEtiquetaImpressaoHandle::LigaDataSource(TKxDataSource* fonte)
{
    // Marks the user sets in the bound view land in this dataset, which is where
    // MontaDadosImpressao reads them.
    fonte->SetDataSet(m_consulta.get());
}

// Each pair of spaces in a non-null text field other than the mark is removed entirely, not
// collapsed. For example, "Rua  A" becomes "RuaA", and three spaces become one. Every row is
// edited and posted, even when nothing changed.
void TEtiquetaImpressaoHandle::RemoveEspacosDuplos()
{
    TKxDataSet* dados = m_consulta.get();
    for (dados->First(); !dados->Eof(); dados->Next()) {
        dados->Edit();
        for (int i = 0; i < dados->FieldCount(); ++i) {
            TKxField* campo = dados->Fields(i);
            if (campo->FieldName().compare(kSelecionado, Qt::CaseInsensitive) == 0 || campo->IsNull()
                || campo->DataType() != ftString)
                continue;
            QString texto = campo->AsString();
            if (texto.contains(QStringLiteral("  ")))
                campo->SetAsString(texto.replace(QStringLiteral("  "), QString()));
        }
        dados->Post();
    }
    dados->First();
}

void TEtiquetaImpressaoHandle::AjustaTitulos()
{
    TEtiquetaData dados(m_chaveConfig);
    dados.Load();
    // Titles start at field 1 because field 0 is the mark. Extra fields beyond the titles, such as
    // ORDEM, keep their own labels.
    const QStringList titulos = dados.GetColunasDisplay().split(QLatin1Char(','));
    for (int i = 1; i < m_consulta->FieldCount() && i - 1 < titulos.size(); ++i)
        m_consulta->Fields(i)->DisplayLabel = titulos[i - 1];
}

// Captions map each printed column to the trimmed label of the Legendas entry whose field matches
// its display name case-insensitively; a later match overwrites an earlier one. The copy has the
// same field names in the same order, so source fields can be written by index.
void TEtiquetaImpressaoHandle::MontaDadosImpressao(int copias, const QString& chaveConfig)
{
    TEtiquetaData dados(chaveConfig);
    dados.Load();
    QHash<QString, QString> legendas;  // printed column -> caption
    for (const auto& [coluna, exibicao] : ColunasExibidas(dados))
        for (const TEtiquetaData::TLegenda& l : dados.Legendas)
            if (l.campo.compare(exibicao, Qt::CaseInsensitive) == 0)
                legendas.insert(coluna, l.label.trimmed());

    TKxDataSet* origem = m_consulta.get();
    m_impressao->Close();
    m_impressao->FieldDefs().clear();
    for (int i = 0; i < origem->FieldCount(); ++i) {
        TKxFieldDef def;
        def.Name = origem->Fields(i)->FieldName();
        def.DataType = ftString;
        // Every field becomes text at least 60 + 26 long. For example, a source size of 40 gives
        // 86, and a size of 100 gives 126.
        def.Size = std::max(origem->Fields(i)->Size(), 60) + 10 + 16;
        m_impressao->FieldDefs().push_back(def);
    }
    m_impressao->CreateDataSet();
    // Declared after CreateDataSet, so it is destroyed at the end of this method, re-enabling the
    // query's controls and returning to its first row.
    TControlesDesligados controles(origem);
    for (origem->First(); !origem->Eof(); origem->Next()) {
        TKxField* marca = origem->FindField(kSelecionado);
        // Only rows marked exactly "1" are copied, each one `copias` times. A missing mark field,
        // or copies of 0 or less, produce no rows.
        if (!marca || marca->AsString() != QLatin1String("1"))
            continue;
        for (int copia = 0; copia < copias; ++copia) {
            m_impressao->Append();
            for (int i = 0; i < origem->FieldCount(); ++i) {
                const TKxField* campo = origem->Fields(i);
                const QString nome = campo->FieldName().toUpper();
                QString texto;
                if (nome == kSelecionado)
                    texto = QStringLiteral("1");
                else if (nome.contains(QLatin1String("BARRA")))
                    texto = campo->AsString().trimmed();  // a bar code encodes the value alone
                else {
                    const QString legenda = legendas.value(nome);
                    texto = legenda.isEmpty() ? campo->AsString().trimmed()
                                              : legenda + QLatin1Char(' ') + campo->AsString().trimmed();
                }
                m_impressao->Fields(i)->SetAsString(texto);
            }
            m_impressao->Post();
        }
    }
    // Needs both the flag and a CODIGO field. The general product mask is applied with ";0;_"
    // appended unless it is empty or the text "Null".
    if (MascaraCodigo) {
        if (TKxField* codigo = m_impressao->FindField(QStringLiteral("CODIGO"))) {
            const QString mascara = GetConfigGeral()->GetValue(QStringLiteral("MascaraProduto")).toString().trimmed();
            if (!mascara.isEmpty() && mascara.compare(QLatin1String("Null"), Qt::CaseInsensitive) != 0)
                codigo->EditMask = mascara + QStringLiteral(";0;_");
        }
    }
    m_impressao->First();
}

// The copied data and its captions follow the `chaveConfig` argument. The model, layout, fields
// and bar-code type follow the key stored by the last successful Abre, falling back to the
// argument only when none was stored. Dados points to this handle's dataset, so the returned
// object must not be used after the handle is destroyed. Valida runs only after every property is
// set.
std::unique_ptr<TEtiquetaRave> TEtiquetaImpressaoHandle::PreparaImpressao(int copias, const QString& chaveConfig)
{
    MontaDadosImpressao(copias, chaveConfig);
    TEtiquetaData dados(m_chaveConfig.isEmpty() ? chaveConfig : m_chaveConfig);
    dados.Load();
    auto rave = std::make_unique<TEtiquetaRave>(TEtiqueta::Prefixo + dados.ModeloEtiqueta);
    rave->Load();
    rave->Dados = m_impressao.get();
    rave->Posicoes = dados.PrintLayout();
    rave->TipoCodigoBarra = dados.TipoCodigoBarra;
    rave->Campos = dados.PrintFields().split(QLatin1Char(','), Qt::SkipEmptyParts);
    rave->NomeConfiguracao = dados.ChaveConfig;
    rave->Valida();
    return rave;
}

void TEtiquetaImpressaoHandle::Imprime(int copias, const QString& chaveConfig)
{
    // The data is prepared before the callback is checked, so a missing callback still rebuilds
    // the copy before refusing. The label object is destroyed when the callback returns.
    std::unique_ptr<TEtiquetaRave> rave = PreparaImpressao(copias, chaveConfig);
    if (!Visualizacao)
        throw EKxError(QStringLiteral("-A visualização das etiquetas não está disponível."));
    Visualizacao(*rave);
}
