/*
 * Runs the shared export. Executa opens the subclass's statement, orders it and passes a data set
 * with rows to Escreve. Escreve calls the subclass's MontaLinha once per row and writes the
 * collected lines in one go. Campo caches field lookups for the current data set only.
 * CentrosCusto caches each note's cost-centre text for as long as the handle lives.
 */
#include "exportacaoscihandle.h"

#include "finlibctbe.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "sqlcomando.h"

TExportacaoSCIHandle::TExportacaoSCIHandle() = default;

TExportacaoSCIHandle::~TExportacaoSCIHandle() = default;

void TExportacaoSCIHandle::Executa(const QString& caminho, const TSqlComando& comando, const QString& ordem)
{
    // Reset first, so an empty or failing run leaves Gravou false and Linhas holding only this
    // run's lines.
    m_gravou = false;
    m_linhas.clear();
    m_campos.clear();
    m_dados = comando.CriaQuery();
    {
        // The guard's scope closes before Escreve runs, so the search box is gone before the
        // export's own box opens.
        TKxWaitGuard espera(QStringLiteral("Buscando Informações de acordo com os Parâmetros informados..."));
        m_dados->Open();
        m_dados->SetIndexFields(ordem);
    }
    // With no rows the data set is dropped and the message shown, and nothing is written, so a
    // file already at the path keeps its contents.
    if (m_dados->IsEmpty()) {
        m_dados.reset();
        Mensagem(QString::fromUtf8(exportacaosci::kNenhumaNota), 0);
        return;
    }
    Escreve(caminho);
}

void TExportacaoSCIHandle::Escreve(const QString& caminho, bool espera)
{
    try {
        // Rewinds after Open and SetIndexFields so that the lines follow the index order.
        m_dados->First();
        std::unique_ptr<TKxWaitGuard> caixa;
        if (espera)
            caixa = std::make_unique<TKxWaitGuard>(QStringLiteral("Exportando Notas, aguarde por favor..."),
                                                   m_dados->RecordCount());
        for (; !m_dados->Eof(); m_dados->Next()) {
            m_linhas << MontaLinha();
            if (espera)
                KxWaitStep();
        }
        // The file is written only after every line is built, so an exception from MontaLinha
        // leaves no new file and Gravou stays false.
        exportacaosci::GravaArquivo(caminho, m_linhas);
        m_gravou = true;
    } catch (...) {
        m_dados.reset();
        m_campos.clear();
        throw;
    }
    m_dados.reset();
    m_campos.clear();
}

TKxField* TExportacaoSCIHandle::Campo(const char* nome)
{
    // Keyed by the name's pointer, not its text, so a second literal with the same name costs only
    // one more FieldByName.
    auto it = m_campos.constFind(nome);
    if (it != m_campos.constEnd())
        return *it;
    TKxField* f = m_dados->FieldByName(QLatin1String(nome));
    m_campos.insert(nome, f);
    return f;
}

QString TExportacaoSCIHandle::Texto(const char* nome)
{
    return exportacaosci::TextoDaColuna(Campo(nome));
}

TKxDecimal TExportacaoSCIHandle::Numero(const char* nome)
{
    return exportacaosci::NumeroDaColuna(Campo(nome));
}

qint64 TExportacaoSCIHandle::Inteiro(const char* nome)
{
    return exportacaosci::InteiroDaColuna(Campo(nome));
}

QDate TExportacaoSCIHandle::Data(const char* nome)
{
    return exportacaosci::DataDaColuna(Campo(nome));
}

QString TExportacaoSCIHandle::CentrosCusto(qint64 nota)
{
    auto it = m_centros.constFind(nota);
    if (it != m_centros.constEnd())
        return *it;
    // Created on first use, with nine cost-centre pairs and none skipped, then kept for every
    // later note of the handle.
    if (!m_libCtbe) {
        m_libCtbe = std::make_unique<TProcLibCtbe>();
        m_libCtbe->QtdeCentrosCusto = 9;
        m_libCtbe->PularCentrosCusto = 0;
    }
    QString lista;
    m_libCtbe->ListaCentrosCusto(QStringLiteral("NF"), false, lista, int(nota));
    // A note that fills several rows is asked for only once; later rows read this cache.
    m_centros.insert(nota, lista);
    return lista;
}
