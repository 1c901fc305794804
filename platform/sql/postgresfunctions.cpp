#include "platform/sql/postgresfunctions.h"

using namespace Qt::StringLiterals;

namespace vp::sql {

QStringList postgresSupportFunctions()
{
    // CREATE OR REPLACE of one function by two sessions at once fails with "tuple concurrently
    // updated"; the transaction-scoped advisory lock serialises them.
    return {
        u"DO $vp$ BEGIN "
        "PERFORM pg_advisory_xact_lock(7306710001); "
        "CREATE OR REPLACE FUNCTION public.engcapital(v text) RETURNS text "
        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ "
        "SELECT left(upper(translate(replace(v, '&', ''), 'ÇçŞşĞğÖöÜüİıi', 'CCSSGGOOUUIII')), "
        "1000) "
        "$f$; "
        "END $vp$"_s,
    };
}

} // namespace vp::sql
